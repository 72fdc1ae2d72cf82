// How the vesk tool prints a file name: so that no name can forge a line of a report or drive
// the terminal. Control characters (C0, DEL and the C1 range), bytes that are not UTF-8 and the
// backslash are escaped: \\, \a \b \t \n \v \f \r \e, and \xHH for the rest (one per byte);
// every other character is shown as it is.
#pragma once

#include <string>

namespace vesk_tool {

std::string ShowName(const std::string& name);

}  // namespace vesk_tool
