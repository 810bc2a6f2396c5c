/*
 * Checks that parsing, schema compiling and XSLT keep away from the network and local files and
 * refuse entity expansion. A local CountingServer counts every connection, temporary files hold
 * secrets that must never appear in results, and stderr is captured to show that the libraries
 * print nothing. Documents that declare entities must be refused with kEntityDeclarationCode and a
 * fixed message. For DTD, schema and stylesheet references, either refusal or silent ignoring is
 * accepted, as long as no request reaches the server and nothing leaks.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "common/Errors.h"
#include "common/XPath.h"
#include "common/XmlDocument.h"
#include "common/XmlEntities.h"
#include "common/XmlSchema.h"
#include "common/XslTransform.h"

namespace ovidat::common {
namespace {

// A local listener that counts connections and answers each with a small
// HTTP response; a document that reached for the network would show up here.
class CountingServer {
public:
    // Binds port 0 on the loopback address so the system picks a free port, then reads that port
    // back with getsockname. A failure at any step throws before the serving thread starts.
    CountingServer() : listener_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no local listener");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CountingServer()
    {
        // On Linux, shutting down the listening socket makes the blocked accept fail, which ends
        // serve so join returns. Closing the socket only after join keeps the descriptor valid
        // while the thread still uses it.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }

private:
    void serve()
    {
        // The body is an entity declaration, so a parser that fetched and applied it would turn
        // &leak; into LEAKED.
        const std::string body = "<!ENTITY leak \"LEAKED\">";
        const std::string response =
            "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            // A negative result, as after the shutdown in the destructor, ends the loop.
            if (client < 0) return;
            // The count rises as soon as a connection is accepted, before anything is read, so
            // even an incomplete request shows up.
            ++requests_;
            char request[4096];
            [[maybe_unused]] const auto received = recv(client, request, sizeof request, 0);
            // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the test
            // process.
            [[maybe_unused]] const auto sent = send(client, response.data(), response.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int listener_;
    int port_ = 0;
    // Atomic because serve increments it on its own thread while requests reads it from the test
    // thread.
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Parses, or nullopt when the parser refused the text.
std::optional<XmlDocument> tryParse(const std::string& text)
{
    try {
        return XmlDocument::parse(text);
    } catch (const XmlParseError&) {
        return std::nullopt;
    }
}

// The code and message of the refusal, or nothing when the text parsed.
std::optional<std::pair<long, std::string>> refusal(const std::string& text)
{
    try {
        XmlDocument::parse(text);
        return std::nullopt;
    } catch (const XmlParseError& error) {
        return std::pair(error.code(), error.reason());
    }
}

TEST(XmlSecurityTest, DocumentsDeclaringEntitiesAreRefusedWithAClearMessage)
{
    test::TempDir dir;
    test::writeFile(dir / "secret.txt", "SECRET-42");
    // If the entity were ever expanded, SECRET-42 would appear in the document or in the error
    // text.
    const std::string external = "<!DOCTYPE R [<!ENTITY x SYSTEM \"file://" + (dir / "secret.txt").string() + "\">]>";
    // One 100 kB entity used 2,000 times in an attribute: 200 MB once expanded.
    const std::string wide = "<!DOCTYPE R [<!ENTITY big \"" + std::string(100'000, 'x') + "\">]><R A=\"" + [] {
        std::string refs;
        for (int i = 0; i < 2000; ++i) refs += "&big;";
        return refs;
    }() + "\"/>";
    // Every case declares an entity: external ones in text and in an attribute, an internal one
    // never used, a parameter entity that declares another, and one large internal entity repeated
    // in an attribute.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"external", external + "<R><A>&x;</A></R>"},
        {"external in attribute", external + "<R A=\"&x;\"/>"},
        {"internal unused", "<!DOCTYPE R [<!ENTITY e \"text\">]><R/>"},
        {"parameter", "<!DOCTYPE R [<!ENTITY % p \"<!ENTITY e 'v'>\"> %p;]><R>&e;</R>"},
        {"wide attribute", wide},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const auto refused = refusal(text);
        ASSERT_TRUE(refused.has_value());
        // Even the unused declaration fails with the same code, so the refusal depends on the
        // declaration alone, not on any expansion.
        EXPECT_EQ(refused->first, kEntityDeclarationCode);
        EXPECT_NE(refused->second.find("документы с объявлениями сущностей не принимаются"), std::string::npos)
            << refused->second;
        // The error text must not carry the secret file's contents.
        EXPECT_EQ(refused->second.find("SECRET"), std::string::npos);
    }
    // A DOCTYPE that declares no entity is no reason to refuse a document.
    EXPECT_FALSE(refusal("<!DOCTYPE R [<!ELEMENT R ANY>]><R/>").has_value());
    // &amp; is predefined, so a DOCTYPE without declarations still allows it.
    EXPECT_FALSE(refusal("<!DOCTYPE R><R>&amp;</R>").has_value());
}

TEST(XmlSecurityTest, DocumentsNeverLoadDtdsFromTheNetwork)
{
    CountingServer server;
    // Both documents reach the server only through a DTD: the first through an external subset,
    // the second through a parameter entity.
    const auto external = tryParse("<!DOCTYPE R SYSTEM \"" + server.url("/entities.dtd") + "\"><R>&leak;</R>");
    const auto parameter =
        tryParse("<!DOCTYPE R [<!ENTITY % p SYSTEM \"" + server.url("/entities.dtd") + "\"> %p;]><R>&leak;</R>");
    EXPECT_EQ(server.requests(), 0);
    // Parsing may succeed or fail. When it succeeds, &leak; must not have become LEAKED, so the
    // root text stays empty.
    for (const auto* document : {&external, &parameter}) {
        if (*document) {
            EXPECT_EQ((*document)->root().text(), "");
        }
    }
}

TEST(XmlSecurityTest, EntityExpansionBombIsRefused)
{
    // a0 is 32 characters and each level repeats the previous one ten times, so a11 stands for 32
    // × 10^11 characters, and it is used twice.
    std::string bomb = "<!DOCTYPE R [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    for (int i = 1; i < 12; ++i)
        bomb += "<!ENTITY a" + std::to_string(i) + " \"" + [&] {
            std::string refs;
            for (int j = 0; j < 10; ++j) refs += "&a" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    bomb += "]><R A=\"&a11;\">&a11;</R>";
    EXPECT_THROW(XmlDocument::parse(bomb), XmlParseError);
}

TEST(XmlSecurityTest, StylesheetsNeverReachTheNetwork)
{
    CountingServer server;
    const std::string head = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)";
    // Compiling may succeed; the document() call must be refused when the transform runs.
    const XslTransform reading =
        XslTransform::compile(head + "<xsl:template match=\"/\"><xsl:copy-of select=\"document('" +
                              server.url("/data.xml") + "')\"/></xsl:template></xsl:stylesheet>");
    EXPECT_THROW(reading.transform(XmlDocument::parse("<R/>")), Error);
    // xsl:import is resolved while compiling, so the refusal must come from compile.
    EXPECT_THROW(
        XslTransform::compile(head + "<xsl:import href=\"" + server.url("/style.xsl") + "\"/></xsl:stylesheet>"),
        Error);
    EXPECT_EQ(server.requests(), 0);
}

TEST(XmlSecurityTest, StylesheetsNeverWriteFiles)
{
    test::TempDir dir;
    // new-folder does not exist, so exsl:document would have to create it; both paths are checked
    // afterwards.
    const auto target = dir / "new-folder" / "out.xml";
    const XslTransform writing = XslTransform::compile(
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
           xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
           <xsl:template match="/"><exsl:document href=")" +
        target.string() + R"("><OUT/></exsl:document></xsl:template></xsl:stylesheet>)");
    EXPECT_THROW(writing.transform(XmlDocument::parse("<R/>")), Error);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir / "new-folder"));
}

TEST(XmlSecurityTest, SchemasNeverReachTheNetwork)
{
    CountingServer server;
    // One include and one import point at the server. Compile may throw or ignore them, but no
    // request may arrive.
    for (const std::string& reference :
         {"<xs:include schemaLocation=\"" + server.url("/schema.xsd") + "\"/>",
          "<xs:import namespace=\"urn:other\" schemaLocation=\"" + server.url("/schema.xsd") + "\"/>"}) {
        try {
            XmlSchema::compile("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">" + reference +
                               "<xs:element name=\"R\"/></xs:schema>");
        } catch (const Error&) {
            // Refusing the schema is as good as ignoring the reference.
        }
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST(XmlSecurityTest, NothingIsPrintedToStandardError)
{
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(XmlDocument::parse("<A><B></A>"), XmlParseError);
    EXPECT_THROW(XPath::select(XmlDocument::parse("<A/>"), "//["), Error);
    EXPECT_THROW(
        XslTransform::compile(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
        <xsl:template match="/"><xsl:value-of select="//["/></xsl:template></xsl:stylesheet>)"),
        Error);
    EXPECT_THROW(XmlSchema::compile("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:bad/></xs:schema>"),
                 Error);
    EXPECT_FALSE(XmlSchema::compile(
                     "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"A\"/></xs:schema>")
                     .isValid(XmlDocument::parse("<B/>")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace ovidat::common
