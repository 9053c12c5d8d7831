#include "e2e_support.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

std::string cp932(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string result(utf8.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv");
  result.resize(result.size() - out_left);
  return result;
}

std::string dos(std::string_view text) {
  std::string result;
  for (char byte : text) {
    if (byte == '\n') result += '\r';
    result += byte;
  }
  return result;
}

std::string out(std::string_view utf8) { return cp932(dos(utf8)); }

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

namespace {

// The command that runs a program: the built one, or the one that the
// variable `override` names, after the words of TEMBO_WRAPPER (such as
// "valgrind -q --error-exitcode=99").
std::vector<std::string> program_command(const char* override, const char* built) {
  std::vector<std::string> command;
  if (const char* wrapper = std::getenv("TEMBO_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  const char* binary = std::getenv(override);
  command.push_back(binary && *binary ? binary : built);
  return command;
}

Result run_command(std::vector<std::string> command, const std::vector<std::string>& arguments,
                   const std::string& directory, Stdout stdout_mode) {
  command.insert(command.end(), arguments.begin(), arguments.end());
  const std::string output_path = directory + "/.stdout";
  const std::string error_path = directory + "/.stderr";
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(120);
    const int error = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(error, STDERR_FILENO);
    if (stdout_mode == Stdout::CLOSED) {
      close(STDOUT_FILENO);
    } else {
      const int output = stdout_mode == Stdout::DEV_FULL
                             ? open("/dev/full", O_WRONLY)
                             : open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(output, STDOUT_FILENO);
    }
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    setenv("TZ", "UTC", 1);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(121);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  if (stdout_mode == Stdout::CAPTURE) result.output = read_file(output_path);
  result.error = read_file(error_path);
  std::remove(output_path.c_str());
  std::remove(error_path.c_str());
  return result;
}

}  // namespace

Result run_tembo(const std::vector<std::string>& arguments, const std::string& directory,
                 Stdout stdout_mode) {
  return run_command(program_command("TEMBO_BINARY", TEMBO_BINARY), arguments, directory,
                     stdout_mode);
}

Result run_tembo_apply(const std::vector<std::string>& arguments, const std::string& directory) {
  return run_command(program_command("TEMBO_APPLY_BINARY", TEMBO_APPLY_BINARY), arguments,
                     directory, Stdout::CAPTURE);
}

ScratchDirectory::ScratchDirectory() {
  char name[] = "/tmp/tembo_e2e_XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::write(const std::string& name, std::string_view bytes) const {
  const std::string path = path_ + "/" + name;
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void set_modification_time(const std::string& path, std::time_t time) {
  const struct timespec times[2] = {{time, 0}, {time, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
}

std::string upper(std::string text) {
  for (char& byte : text) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return text;
}

bool windows_host() {
  const char* host = std::getenv("TEMBO_HOST");
  return host && std::string(host) == "windows";
}

std::string shown_path(const std::string& unix_path) {
  if (!windows_host()) return upper(unix_path);
  std::string path = "Z:" + unix_path;
  for (char& byte : path) {
    if (byte == '/') byte = '\\';
  }
  return upper(path);
}

}  // namespace e2e
