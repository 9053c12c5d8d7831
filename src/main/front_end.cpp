#include "main/front_end.h"

#include <string>

#include "definition/reader.h"
#include "definition/writer.h"
#include "platform/dos_text.h"
#include "platform/host.h"
#include "platform/path.h"

namespace tembo {

namespace {

constexpr std::string_view REVISION_KEYWORD = "$Revision: 2.10 $";

constexpr std::string_view keyword_version(std::string_view keyword) {
  const std::string_view value = keyword.substr(keyword.find(": ") + 2);
  return value.substr(0, value.find(' '));
}

}  // namespace

std::string_view version_text() { return keyword_version(REVISION_KEYWORD); }

void print_banner_and_usage() {
  std::string text = "\nTEMBO.EXE ver.";
  text += version_text();
  text += " ― ATOK9 for WINDOWS キー定義支援ツール\n\n";
  text += "  Usage: (1) TEMBO 設定ファイルパス名(*.SET)  [ > 出力ファイルパス名(*.DEF)]\n";
  text += "         (2) TEMBO 定義ファイルパス名(*.DEF)  [ > 出力ファイルパス名]\n";
  write_error(text);
}

ResolvedPath resolve_existing_file(const char* argument) {
  std::optional<ResolvedPath> path = resolve_path(argument);
  if (!path) {
    // Too long, or not a path the host can make: shown as typed.
    end_program("\n" + std::string(argument) + " は存在しません。\n", STATUS_ERROR);
  }
  if (path->shown.find_first_of("*?") != std::string::npos) {
    end_program("\nワイルドカードは指定できません\n", STATUS_ERROR);
  }
  if (!is_readable_regular_file(path->host)) {
    end_program("\n" + path->shown + " は存在しません。\n", STATUS_ERROR);
  }
  return std::move(*path);
}

int run_tembo(int argc, char** argv) {
  prepare_standard_streams();
  if (argc != 2) {
    print_banner_and_usage();
    return 0;
  }
  const ResolvedPath path = resolve_existing_file(argv[1]);
  const std::string_view extension = path_extension(path.shown);
  if (extension == ".SET") {
    convert_settings_file(path);
  } else if (extension == ".DEF") {
    convert_definition_file(path);
  } else {
    print_banner_and_usage();
    return STATUS_ERROR;
  }
  return 0;
}

}  // namespace tembo
