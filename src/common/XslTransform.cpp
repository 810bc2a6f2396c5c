/*
 * Compiles XSLT stylesheets and runs them with libxslt while forbidding file, directory and
 * network access. Compiling relies on process-wide default security preferences, installed once by
 * restrictCompilation. Each transformation builds its own transform context with a fresh
 * restricted preference set and sends errors to an XmlErrorScope. compile parses the text into a
 * document whose ownership passes to the stylesheet. transform and transformToString both go
 * through apply, which binds parameters as quoted strings.
 */
#include "common/XslTransform.h"

#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <stdexcept>

#include "common/Errors.h"
#include "common/XmlErrorScope.h"

namespace ovidat::common {
namespace {

struct ContextDeleter {
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};

struct SecurityDeleter {
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};

// These five actions are forbidden both for compilation and for each transformation.
constexpr xsltSecurityOption kForbidden[] = {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE,
                                             XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                             XSLT_SECPREF_WRITE_NETWORK};

std::unique_ptr<xsltSecurityPrefs, SecurityDeleter> restrictedPrefs()
{
    std::unique_ptr<xsltSecurityPrefs, SecurityDeleter> prefs(xsltNewSecurityPrefs());
    if (!prefs) throw OutOfMemoryError();
    for (const auto option : kForbidden) xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    return prefs;
}

// The process-wide preferences guard what compiling a stylesheet reads (xsl:import,
// xsl:include); set once, before the first compilation, and kept for the process.
void restrictCompilation()
{
    // A function-local static runs the initialiser once, even with concurrent callers. The
    // preferences are handed to libxslt and kept for the process.
    static const bool restricted = [] {
        xsltSetDefaultSecurityPrefs(restrictedPrefs().release());
        return true;
    }();
    (void)restricted;
}

// The message joins the scope's errors, or reads "unknown error" when the processor reported none.
[[noreturn]] void raiseTransformError(const XmlErrorScope& scope, const char* what)
{
    const std::string reason = scope.errorText();
    throw Error(std::string(what) + ": " + (reason.empty() ? std::string("unknown error") : reason));
}

// Runs the stylesheet; the result document belongs to the caller.
XmlDocument apply(xsltStylesheet* stylesheet, const XmlDocument& input, const XslTransform::Parameters& parameters)
{
    if (input.isNull()) throw std::logic_error("XslTransform of an empty document");
    XmlErrorScope scope;
    std::unique_ptr<xsltTransformContext, ContextDeleter> context(xsltNewTransformContext(stylesheet, input.handle()));
    if (!context) throw OutOfMemoryError();
    xsltSetTransformErrorFunc(context.get(), &scope, &XmlErrorScope::genericHandler);
    // A fresh preference set for this context, so document() and exsl:document are checked during
    // the run.
    const auto prefs = restrictedPrefs();
    xsltSetCtxtSecurityPrefs(prefs.get(), context.get());

    // Flattened into the name, value, …, null array libxslt expects. xsltQuoteUserParams binds
    // each value as a string literal, so a value 1+1 arrives as the text "1+1", not 2.
    std::vector<const char*> flat;
    for (const auto& [name, value] : parameters) {
        flat.push_back(name.c_str());
        flat.push_back(value.c_str());
    }
    flat.push_back(nullptr);
    if (xsltQuoteUserParams(context.get(), flat.data()) != 0) raiseTransformError(scope, "XSLT parameters rejected");

    XmlDocument result(xsltApplyStylesheetUser(stylesheet, input.handle(), nullptr, nullptr, nullptr, context.get()));
    // A returned document is not enough: the context state must also be OK. On failure, result
    // frees the document as the exception leaves.
    if (result.isNull() || context->state != XSLT_STATE_OK) raiseTransformError(scope, "XSLT transformation failed");
    return result;
}

}  // namespace

void XslTransform::Deleter::operator()(_xsltStylesheet* stylesheet) const
{
    xsltFreeStylesheet(stylesheet);
}

XslTransform::~XslTransform() = default;

XslTransform XslTransform::compile(std::string_view stylesheetText)
{
    // Must run before parsing, so xsl:import and xsl:include already meet the restrictions.
    restrictCompilation();
    XmlDocument source = XmlDocument::parse(stylesheetText, true);
    XmlErrorScope scope;
    xsltStylesheet* stylesheet = xsltParseStylesheetDoc(source.handle());
    if (stylesheet == nullptr) raiseTransformError(scope, "XSLT stylesheet cannot be compiled");
    // The stylesheet now owns its source document.
    source.release();
    // Wrapping before the error check lets transform free the stylesheet, and with it the source
    // document, if the next line throws.
    XslTransform transform(stylesheet);
    if (stylesheet->errors != 0) raiseTransformError(scope, "XSLT stylesheet cannot be compiled");
    return transform;
}

XmlDocument XslTransform::transform(const XmlDocument& input, const Parameters& parameters) const
{
    return apply(stylesheet_.get(), input, parameters);
}

std::string XslTransform::transformToString(const XmlDocument& input, const Parameters& parameters) const
{
    const XmlDocument result = apply(stylesheet_.get(), input, parameters);
    XmlErrorScope scope;
    xmlChar* text = nullptr;
    int length = 0;
    // Serialised as xsl:output asks. The returned length is used, and a null buffer becomes an
    // empty string.
    if (xsltSaveResultToString(&text, &length, result.handle(), stylesheet_.get()) != 0)
        raiseTransformError(scope, "XSLT result cannot be serialised");
    std::string output(text != nullptr ? reinterpret_cast<const char*>(text) : "", static_cast<std::size_t>(length));
    xmlFree(text);
    return output;
}

}  // namespace ovidat::common
