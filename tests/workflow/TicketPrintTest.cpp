// The ticket's installed files: its print view through the protocol window's page
// (TicketPrn.xslt), its projection (TicketData.xslt) and its schema (Ticket.xsd), over the
// sample tickets and a ticket the reference centre writes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "TempDir.h"
#include "common/Resources.h"
#include "common/XPath.h"
#include "common/XslTransform.h"
#include "controls/ProtocolHtml.h"
#include "reports/ReportValidation.h"
#include "reports/Ticket.h"
#include "workflow/TicketPrint.h"

namespace ovidat::workflow {
namespace {

namespace fs = std::filesystem;

using ovidat::test::readFile;

// Reads a sample ticket, by its file name, from the tickets folder of the test data.
std::string sample(const char* name)
{
    return readFile(ovidat::test::testDataFolder() / "tickets" / name);
}

// The resource laid out as a working file.
fs::path layOut(const ovidat::test::TempDir& dir, const char* resource, const char* file)
{
    const fs::path target = dir.path() / file;
    // Writes the embedded resource's bytes in binary mode, so the file on disk matches the
    // installed one byte for byte; the resource must exist, because the result of find is
    // dereferenced directly.
    std::ofstream(target, std::ios::binary) << *common::Resources::find(resource);
    return target;
}

TEST(TicketPrint, DetailingIsPrintedOnlyWhenVisibleAndTheStoredBytesStay)
{
    ovidat::test::TempDir dir;
    const fs::path view = layOut(dir, "TicketPrn_xslt", kTicketPrintStylesheetFile);
    const std::string ticket = sample("accepted.xml");
    // The copy taken before rendering lets the test confirm afterwards that GenerateTicket leaves
    // the caller's ticket text as it was.
    const std::string copy = ticket;
    // With the second argument true, the detailing code 7901 and the detailing phrase are printed;
    // the false call below prints neither.
    const std::string shown = GenerateTicket(ticket, true, view);
    EXPECT_NE(shown.find("<b>7901</b>"), std::string::npos) << shown;
    EXPECT_NE(shown.find("с детализацией"), std::string::npos);
    EXPECT_NE(shown.find("<b>Главстат</b>"), std::string::npos);
    // The ticket's timestamp is printed as day.month.year, followed by the time after a <br>.
    EXPECT_NE(shown.find("02.04.2024<br>10:15:07"), std::string::npos) << shown;
    const std::string hidden = GenerateTicket(ticket, false, view);
    EXPECT_EQ(hidden.find("7901"), std::string::npos) << hidden;
    EXPECT_EQ(hidden.find("с детализацией"), std::string::npos);
    EXPECT_EQ(ticket, copy);
    // The reasons of a rejection are printed.
    EXPECT_NE(GenerateTicket(sample("rejected.xml"), false, view).find("Причины отказа"), std::string::npos);

    // A missing or broken view names its file; a ticket that is not XML raises.
    std::ofstream(dir.path() / "broken.xslt") << "<xsl:stylesheet";
    // Both a file that does not exist and a truncated stylesheet must raise an error whose text
    // contains the file's path; reaching ADD_FAILURE means nothing was thrown.
    for (const fs::path& file : {dir.path() / "missing.xslt", dir.path() / "broken.xslt"}) {
        try {
            GenerateTicket(ticket, true, file);
            ADD_FAILURE() << file;
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
    }
    // The root element is never closed, so the ticket cannot be parsed.
    EXPECT_ANY_THROW(GenerateTicket("<TicketRoot>", true, view));
}

// The one record TicketData gives equals what the program reads from the ticket.
TEST(TicketPrint, TicketDataProjectionGivesTheTicketsRecord)
{
    // Compiled once from the embedded resource and reused for every ticket below.
    const auto projection = common::XslTransform::compile(*common::Resources::find("TicketData_xslt"));
    // Drops the separators from a "YYYY-MM-DDThh:mm:ss" text and appends three zero digits; for
    // example, "2024-01-02T03:04:05Z" becomes "20240102T03:04:05000".
    const auto dataPacketTime = [](const std::string& text) {
        return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "T" + text.substr(11, 8) + "000";
    };
    for (const char* name : {"accepted.xml", "rejected.xml"}) {
        SCOPED_TRACE(name);
        const auto ticketDocument = common::XmlDocument::parse(sample(name));
        reports::TTicket ticket;
        // The program's own reading of the ticket is the reference that each projected attribute
        // is compared with.
        ticket.OpenDataPacket(ticketDocument);
        const auto packet = common::XmlDocument::parse(projection.transformToString(ticketDocument));
        common::XPath xpath(packet);
        // ASSERT stops this ticket's checks unless the packet holds exactly one row, because the
        // field lookups below read that single row.
        ASSERT_EQ(xpath.evaluateString("string(count(/DATAPACKET/ROWDATA/ROW))"), "1");
        // Reads one attribute of the single row through XPath string(), which yields an empty
        // string when the attribute is absent.
        const auto field = [&xpath](const char* attribute) {
            return xpath.evaluateString(std::string("string(/DATAPACKET/ROWDATA/ROW/@") + attribute + ")");
        };
        const std::map<std::string, std::string> expected = {
            {"IndexForm", ticket.IndexForm()},
            {"DetalizationValue", ticket.DetalizationValue()},
            {"PeriodName", ticket.PeriodName()},
            {"CodeESN", ticket.CodeESN()},
            {"FinalResult", ticket.FinalResult()},
            {"ExtendedInfo", ticket.ExtendedInfo()},
            {"OrganizationName", ticket.OrganizationName()},
            {"ContactPhone", ticket.ContactPhone()},
            {"ProcessDate", dataPacketTime(ticket.ProcessDate())},
            {"ReceiveDate", dataPacketTime(ticket.ReceiveDate())},
            {"FinalResultAsBoolean", ticket.FinalResultAsBoolean() ? "TRUE" : "FALSE"}};
        for (const auto& [attribute, value] : expected) EXPECT_EQ(field(attribute.c_str()), value) << attribute;
        // The metadata declares eleven fields, the same number as the attributes compared above.
        EXPECT_EQ(xpath.evaluateString("string(count(/DATAPACKET/METADATA/FIELDS/FIELD))"), "11");
    }
    // Without the Accepted attribute the result text decides.
    for (const auto& [result, flag] : std::vector<std::pair<std::string, std::string>>{
             {reports::TTicket::kAcceptedText, "TRUE"}, {"Не принят в обработку", "FALSE"}}) {
        // A ticket holding only FinalResult and ProcessDate is enough to make the projection
        // produce the flag.
        const auto ticket = common::XmlDocument::parse("<TicketRoot><DocInfo FinalResult=\"" + result +
                                                       "\" ProcessDate=\"2024-01-02T03:04:05Z\"/></TicketRoot>");
        const auto packet = common::XmlDocument::parse(projection.transformToString(ticket));
        EXPECT_EQ(common::XPath(packet).evaluateString("string(/DATAPACKET/ROWDATA/ROW/@FinalResultAsBoolean)"), flag);
    }
}

TEST(TicketPrint, TicketSchemaTakesTicketsAndRefusesOtherDocuments)
{
    ovidat::test::TempDir dir;
    // The schema is written as Ticket.xsd into the folder that is passed to ValidateReportXML
    // below, together with the name "Ticket".
    layOut(dir, "Ticket_xsd", "Ticket.xsd");
    // Includes a signature block whose SignData is CDATA; ProcessDate has no time-zone offset and
    // ReceiveDate has one, and the schema must accept both.
    const std::string signedTicket =
        "<TicketRoot><DocInfo IndexForm=\"1\" PeriodName=\"p\" CodeESN=\"100000000001\" FinalResult=\"r\" "
        "ProcessDate=\"2024-01-02T03:04:05\" ReceiveDate=\"2024-01-02T03:04:05+03:00\"/><ContactInfo/>"
        "<SignInfo OrgName=\"Главстат\"><SignData><![CDATA[0A0B]]></SignData></SignInfo></TicketRoot>";
    for (const std::string& good : {sample("accepted.xml"), sample("rejected.xml"), signedTicket})
        EXPECT_NO_THROW(reports::ValidateReportXML(common::XmlDocument::parse(good), "Ticket", dir.path().string()));
    // The refused documents are a ticket root with no DocInfo, a document with another root
    // element, and a ticket whose ProcessDate is not a date.
    for (const std::string bad : {"<TicketRoot/>", "<REPORT_ROOT/>",
                                  "<TicketRoot><DocInfo IndexForm=\"1\" PeriodName=\"p\" CodeESN=\"1\" "
                                  "FinalResult=\"r\" ProcessDate=\"вчера\" ReceiveDate=\"2024-01-02T03:04:05\"/>"
                                  "</TicketRoot>"}) {
        // Each document is well-formed XML, so the expected throw must come from the validator's
        // own error type rather than from parsing.
        EXPECT_THROW(reports::ValidateReportXML(common::XmlDocument::parse(bad), "Ticket", dir.path().string()),
                     reports::ReportValidationError)
            << bad;
    }
}

}  // namespace
}  // namespace ovidat::workflow
