/*
 * Passes the command line to run_tembo_apply, whose result becomes the exit status.
 */
#include "main/front_end.h"

int main(int argc, char** argv) { return tembo::run_tembo_apply(argc, argv); }
