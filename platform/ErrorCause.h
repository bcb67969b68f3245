// One Korean sentence that names why the system refused a file operation, shown before the
// technical detail of a failure so that a user knows what to do about it.
#pragma once

#include <exception>
#include <string>

namespace tw::platform {

// The sentence for an errno value; empty when there is nothing plainer to say than the detail.
std::string ErrnoCause(int error);

// The sentence for an exception that carries an errno value (std::system_error); empty otherwise.
std::string ExceptionCause(const std::exception& e);

} // namespace tw::platform
