/*
 * Captures libxml2 and libxslt messages in the innermost XmlErrorScope of the calling thread. A
 * scope installs itself as the thread's structured and generic error handler when built and
 * restores the previous ones when destroyed. A thread-local pointer tracks the innermost scope for
 * callbacks that carry no user data, such as libxslt's message channel. Structured errors arrive
 * whole, while printf-style messages may come in pieces that appendText joins until a line break.
 */
#include "common/XmlErrorScope.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ovidat::common {
namespace {

thread_local XmlErrorScope* currentScope = nullptr;

std::string trimmedMessage(const char* text)
{
    std::string message = text != nullptr ? text : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

__attribute__((format(printf, 1, 0))) std::string formatText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // A first pass on a copy measures the text, since vsnprintf consumes the va_list; the second
    // pass uses the original.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0) return {};
    // One extra byte for the terminator vsnprintf writes, dropped by the resize: "line %d" with 12
    // measures 7 and allocates 8.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// libxslt has one process-wide message channel; it goes to the scope of the
// calling thread, and nowhere when no scope is active.
__attribute__((format(printf, 2, 3))) void routeXsltMessage(void*, const char* format, ...)
{
    XmlErrorScope* scope = XmlErrorScope::current();
    if (scope == nullptr || format == nullptr) return;
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    scope->appendText(text);
}

}  // namespace

XmlErrorScope::XmlErrorScope()
    : previousScope_(currentScope),
      previousStructured_(xmlStructuredError),
      previousStructuredContext_(xmlStructuredErrorContext),
      previousGeneric_(xmlGenericError),
      previousGenericContext_(xmlGenericErrorContext)
{
    initialiseXmlLibraries();
    currentScope = this;
    xmlSetStructuredErrorFunc(this, &XmlErrorScope::structuredHandler);
    xmlSetGenericErrorFunc(this, &XmlErrorScope::genericHandler);
}

XmlErrorScope::~XmlErrorScope()
{
    xmlSetGenericErrorFunc(previousGenericContext_, previousGeneric_);
    xmlSetStructuredErrorFunc(previousStructuredContext_, previousStructured_);
    currentScope = previousScope_;
}

XmlErrorScope* XmlErrorScope::current()
{
    return currentScope;
}

const XmlIssue* XmlErrorScope::firstError() const
{
    for (const XmlIssue& issue : issues_)
        if (issue.isError) return &issue;
    return nullptr;
}

std::string XmlErrorScope::errorText() const
{
    std::string text;
    for (const XmlIssue& issue : issues_) {
        if (!issue.isError) continue;
        if (!text.empty()) text += '\n';
        text += describeIssue(issue);
    }
    return text;
}

void XmlErrorScope::add(XmlIssue issue)
{
    issues_.push_back(std::move(issue));
    lastComplete_ = true;
}

void XmlErrorScope::appendText(std::string_view text, bool isError)
{
    if (text.empty()) return;
    // Pieces join into the last issue until one ends in a line break: "Element ", "x" and "
    // invalid\n" give one message, "Element x invalid".
    if (lastComplete_ || issues_.empty()) {
        issues_.push_back(XmlIssue{});
        issues_.back().isError = isError;
    }
    issues_.back().message += text;
    lastComplete_ = text.back() == '\n';
    if (lastComplete_) issues_.back().message = trimmedMessage(issues_.back().message.c_str());
}

void XmlErrorScope::structuredHandler(void* scope, _xmlError* error)
{
    if (scope == nullptr || error == nullptr) return;
    XmlIssue issue;
    issue.code = error->code;
    issue.line = error->line;
    // Columns are taken only from parser errors, whose int2 holds the column; other domains keep
    // 0, which describeIssue leaves out.
    issue.column = error->domain == XML_FROM_PARSER ? error->int2 : 0;
    // Warnings are kept but marked, so firstError and errorText skip them.
    issue.isError = error->level >= XML_ERR_ERROR;
    issue.message = trimmedMessage(error->message);
    static_cast<XmlErrorScope*>(scope)->add(std::move(issue));
}

void XmlErrorScope::genericHandler(void* scope, const char* format, ...)
{
    if (scope == nullptr || format == nullptr) return;
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    static_cast<XmlErrorScope*>(scope)->appendText(text);
}

void initialiseXmlLibraries()
{
    static std::once_flag once;
    // call_once runs the setup once even when several threads make the first call together; the
    // others wait for it.
    std::call_once(once, [] {
        xmlInitParser();
        // Documents, schemas and stylesheets never fetch anything over the network.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        xsltInit();
        exsltRegisterAll();
        // The context pointer is null here; routeXsltMessage finds the scope through the
        // thread-local pointer instead.
        xsltSetGenericErrorFunc(nullptr, &routeXsltMessage);
    });
}

std::string describeIssue(const XmlIssue& issue)
{
    std::string text = issue.message;
    if (issue.line > 0) {
        text += " (line " + std::to_string(issue.line);
        if (issue.column > 0) text += ", column " + std::to_string(issue.column);
        text += ')';
    }
    return text;
}

}  // namespace ovidat::common
