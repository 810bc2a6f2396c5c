/*
 * Turns an exception's dynamic type into its bare class name by demangling the type name.
 */
#include "reports/csv/ErrorClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

#include "common/Errors.h"

namespace ovidat::reports {

std::string errorClassName(const std::exception& error)
{
    // Checked first so that every bad_alloc subclass gets the same name.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "OutOfMemoryError";
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                                &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Only a "::" before the first '<' counts, so "ns::Holder<ns::Item>" gives "Holder<ns::Item>";
    // with no '<' the last "::" is used.
    const std::size_t template_ = name.find('<');
    const std::size_t scope = name.rfind("::", template_);
    if (scope != std::string::npos) name.erase(0, scope + 2);
    return name;
}

}  // namespace ovidat::reports
