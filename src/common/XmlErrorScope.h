#pragma once

#include <string>
#include <string_view>
#include <vector>

struct _xmlError;

namespace ovidat::common {

// One message that libxml2 or libxslt reported during a call.
struct XmlIssue {
    int code = 0;
    int line = 0;
    int column = 0;
    bool isError = true;  // false for warnings
    std::string message;  // without the trailing line break
};

// Collects what libxml2 and libxslt report during one call on this thread, so
// that nothing reaches stderr and nothing of one call is seen by another.
// Contexts that take their own handler get `structuredHandler` with the scope
// as user data; anything the libraries still send to their per-thread
// channels while the scope lives lands here as well. Scopes nest: the
// previous handlers come back when a scope ends.
class XmlErrorScope {
public:
    using StructuredHandler = void (*)(void*, _xmlError*);
    using GenericHandler = void (*)(void*, const char*, ...);

    XmlErrorScope();
    ~XmlErrorScope();
    XmlErrorScope(const XmlErrorScope&) = delete;
    XmlErrorScope& operator=(const XmlErrorScope&) = delete;

    const std::vector<XmlIssue>& issues() const { return issues_; }
    // The first issue of error level, or nullptr.
    const XmlIssue* firstError() const;
    bool hasErrors() const { return firstError() != nullptr; }
    // The error messages, one per line, each with its line number when known.
    std::string errorText() const;

    void add(XmlIssue issue);
    // Appends a piece of a printf-style message; a line break ends the message.
    void appendText(std::string_view text, bool isError = true);

    // Handlers with a scope as their user data.
    static void structuredHandler(void* scope, _xmlError* error);
    static void genericHandler(void* scope, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The innermost scope of this thread, or nullptr.
    static XmlErrorScope* current();

private:
    std::vector<XmlIssue> issues_;
    bool lastComplete_ = true;
    XmlErrorScope* previousScope_;
    StructuredHandler previousStructured_;
    void* previousStructuredContext_;
    GenericHandler previousGeneric_;
    void* previousGenericContext_;
};

// Prepares libxml2 and libxslt once per process: parser initialisation, an
// entity loader that never goes to the network, EXSLT functions, and libxslt's
// process-wide message channel routed to the current thread's scope.
void initialiseXmlLibraries();

// "message (line N, column M)" with the parts that are known.
std::string describeIssue(const XmlIssue& issue);

}  // namespace ovidat::common
