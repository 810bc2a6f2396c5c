// The record of documents the centre accepted whose report rows could not record them.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "common/AtomicFile.h"
#include "workflow/PendingSubmissions.h"

namespace ovidat::workflow {
namespace {

PendingSubmission submission(const std::string& id, const std::string& signedDocument)
{
    PendingSubmission item;
    item.documentId = id;
    item.ID_RPTI = 42;
    item.DATE_RPTI = {2024, 4, 2, 10, 15, 7, 1250};
    item.CODE_ESN = "100000000001";
    item.ID_FT = 7001;
    item.DATE_SEND = {2024, 4, 2, 11, 0, 0, 0};
    item.reportDigest = Sha256Text("<REPORT_ROOT/>");
    item.signedDocument = signedDocument;
    return item;
}

TEST(PendingSubmissions, LinesRoundTripAndGoAgain)
{
    ovidat::test::TempDir dir;
    PendingSubmissions pending(dir.path() / "config" / "PendingSubmissions.txt");
    EXPECT_TRUE(pending.list().empty());
    // Signed documents of any bytes, the line separators and the field separator included.
    const std::vector<std::string> documents = {std::string("<a>;\r\n\0\xff</a>", 12), "x", "xy", "xyz"};
    for (std::size_t i = 0; i < documents.size(); ++i)
        pending.add(submission("ID" + std::to_string(i), documents[i]));
    // A line of the older six-field form, and lines that cannot be read.
    {
        std::ofstream out(pending.file(), std::ios::app | std::ios::binary);
        out << "OLD;7;2024-04-02 10:15:07.0000;100000000002;7001;2024-04-02 11:00:00.0000\n"
            << "broken line\n"
            << "BAD;x;2024-04-02 10:15:07.0000;1;2;2024-04-02 11:00:00.0000\n"
            << "B64;1;2024-04-02 10:15:07.0000;1;2;2024-04-02 11:00:00.0000;d;!!!!\n";
    }
    const auto items = pending.list();
    ASSERT_EQ(items.size(), documents.size() + 1);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        EXPECT_EQ(items[i].documentId, "ID" + std::to_string(i));
        EXPECT_EQ(items[i].signedDocument, documents[i]);
        EXPECT_EQ(items[i].reportDigest, Sha256Text("<REPORT_ROOT/>"));
        EXPECT_EQ(TimestampText(items[i].DATE_RPTI), "2024-04-02 10:15:07.1250");
        EXPECT_EQ(items[i].ID_FT, 7001);
    }
    EXPECT_EQ(items.back().documentId, "OLD");
    EXPECT_TRUE(items.back().signedDocument.empty());
    EXPECT_EQ(Sha256Text("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // An identifier that would break the line is refused.
    for (const char* id : {"", "A;B", "A\nB"})
        EXPECT_THROW(pending.add(submission(id, "x")), common::FileWriteError) << id;

    pending.remove("ID1");
    EXPECT_EQ(pending.list().size(), documents.size());
    for (const char* id : {"ID0", "ID2", "ID3", "OLD", "BAD", "B64"}) pending.remove(id);
    pending.remove("broken line");
    EXPECT_FALSE(std::filesystem::exists(pending.file()));
}

}  // namespace
}  // namespace ovidat::workflow
