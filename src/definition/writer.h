// The settings conversion: a settings file's key line as an annotated,
// editable definition text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "keys/key_code.h"
#include "settings/settings_file.h"
#include "host/file_time.h"
#include "text/message.h"
#include "host/path.h"

namespace tembo {

// Writes the definition text of the settings file at `path` to standard
// output (buffered); nothing when the file has no usable key line: how the
// search ended is returned.
KeyLineSearch convert_settings_file(const ResolvedPath& path);

// "yy-mm-dd hh:mm:ss": the year counted from 1900 (three digits from 2000
// on), the second always even.
std::string timestamp_text(DosFileTime time);

// The time stamp of the file's last write; "80-00-00 00:00:00" when it
// cannot be read.
std::string file_timestamp_text(const std::string& host_path);

struct CatalogueEntry;

// One entry line of the definition text, with its LF: label, tab, the first
// key, two tabs, the second key, two tabs, "; " and the description.
std::string entry_line(const CatalogueEntry& entry, const KeyAssignment& keys);

// The definition text: header, rule, the 224 entries under their group
// headings, and the legend, with LF line ends.
Message definition_text(std::string_view shown_path, std::string_view timestamp,
                        const KeyTable& table);

}  // namespace tembo
