// The standard streams as the host gives them: handles in binary mode, and
// a terminal or console that shows code page 932 converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/message.h"

namespace tembo {

// What a standard stream carries. DOS_TEXT: tembo's output and messages,
// and data (a map page): code page 932 with CR LF to files and pipes, a
// terminal shown in its own characters. WORDS: what our other programs
// say, in the system's conventions: on POSIX the locale's character set
// (UTF-8 for the C and POSIX locales) with LF, to a terminal, a pipe or a
// file alike, names as the file system spells them; on Windows as
// DOS_TEXT, the system's own code page.
enum class Carries { DOS_TEXT, WORDS };

// Makes sure standard output and standard error are usable handles in
// binary mode. A closed one is replaced by a handle that refuses writes,
// so that output to it is reported as failed and no file opened later can
// take its place.
void prepare_standard_streams(Carries output = Carries::DOS_TEXT, Carries error = Carries::DOS_TEXT);

enum class Stream { STANDARD_OUTPUT, STANDARD_ERROR };

// True where the stream's line ends are CR LF.
bool writes_dos_lines(Stream stream);


// The handle of a standard stream.
int stream_handle(Stream stream);

// True when the stream is a terminal or console that shows text converted
// from code page 932 (POSIX: a UTF-8 terminal; Windows: a console that
// takes WriteConsoleW).
bool converts_for_screen(Stream stream);

// Shows whole characters of code page 932 on such a screen. The user's own
// bytes (`users`: a path, a line as read) are shown as they are where the
// host can tell they are in the screen's encoding already.
bool show_on_screen(Stream stream, const char* data, std::size_t size, bool users);

// POSIX: the bytes that show_on_screen writes for whole characters.
std::string screen_bytes(Stream stream, std::string_view bytes, bool users);

// Writes bytes as they are to a standard stream (converted, for a screen:
// whole characters, a last lead byte waiting for its second); false when
// any was refused. write_bytes: the programs' own.
bool write_stream(Stream stream, const char* data, std::size_t size, Source source);
bool write_bytes(Stream stream, const char* data, std::size_t size);

// Ends a message on the stream: a lead byte still waiting for its second
// is shown as the byte it is.
void end_stream_message(Stream stream);

}  // namespace tembo
