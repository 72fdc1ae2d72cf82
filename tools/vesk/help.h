// The vesk tool's usage texts.
#pragma once

namespace vesk_tool {

extern const char kUsage[];
extern const char kHelpHelp[];
extern const char kInfoHelp[];
extern const char kCheckHelp[];
extern const char kConvertHelp[];

}  // namespace vesk_tool
