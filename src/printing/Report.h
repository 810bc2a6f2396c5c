#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/XmlDocument.h"
#include "printing/dmSettings.h"

namespace ovidat::printing {

using Id = std::int64_t;

// A graph (value column or a group of them) of a table.
struct TRPTGraph {
    Id id = -1;
    Id parent = -1;
    int number = 0;
    std::string name;
    int width = 0;
    bool isLeaf = false;
    int level = 0;
    std::vector<std::size_t> children;  // indexes into the table's graphs
};

// A template row, or a report row of a block.
struct TRPTItem {
    Id id = -1;  // ID_DROW of a template row, ID_ROWRPT of a report row
    Id idDrow = -1;
    int code = 0;
    int number = 0;  // NUMBER_DROW or NUMBER_ROW
    std::string name;  // NAME_DROW or VALUE_FREE_ROW
    Id idUom = -1;
    int type = 1;
    Id idRef = -1;
    Id idRefLst = -1;
};

// A stub column of a table of the second kind (`STUB_IN_TABLE`): a field of its own that
// every report row of the table's blocks carries beside the row's name and code.
struct TRPTStub {
    Id id = -1;  // ID_DGS
    int number = 0;
    std::string name;
    int width = 0;
};

// The value of a stub cell (`CELL_STUB`) of a report row.
struct TRPTStubCell {
    std::string text;    // VALUE_STRING
    std::string number;  // VALUE_NUMBER
    std::string date;    // VALUE_DATE, yyyy-mm-dd
    Id idRef = -1;
    Id idUom = -1;
};

struct TRPTTable {
    Id id = -1;
    int number = 0;
    std::string name;
    int order = 0;
    Id idUom = -1;
    int widthName = 0;
    int widthCode = 0;
    int widthUom = 0;
    std::vector<TRPTGraph> graphs;  // document order
    std::vector<std::size_t> roots;
    std::vector<TRPTItem> rows;  // template rows by NUMBER_DROW
    std::set<std::tuple<Id, Id, Id>> deadCells;  // ID_DROW, ID_DGP, ID_REF (-1: every position)
    std::vector<TRPTStub> stubs;  // by NUMBER_DGS
};

struct TRPTPart {
    Id id = -1;
    int number = 0;
    std::string name;
    std::vector<TRPTTable> tables;  // by ORDER_DTABLE
};

struct TRPTReference {
    std::string code;
    std::string name;
};

// The report model (`TReport`): what the printed copy reads of the template document and
// of the report document, as the settings store's active tables say.
class TReport {
public:
    // Reads both documents; inactive tables of the settings are not read.
    TReport(const common::XmlDocument& templateDocument, const common::XmlDocument& reportDocument,
            const TdmSettings& settings);

    const std::vector<TRPTPart>& parts() const { return parts_; }
    std::string unitName(Id idUom) const;
    std::string periodName(Id idP) const;
    const TRPTReference* reference(Id idRef) const;
    // The report rows of a template row, by NUMBER_ROW.
    std::vector<const TRPTItem*> reportRows(Id idDrow) const;
    // The value text of a cell of a report row ("" when none).
    std::string cellValue(const TRPTItem& reportRow, Id idDgp) const;
    bool isDead(const TRPTTable& table, Id idDrow, Id idDgp, Id idRef) const;
    // The stub cell of a report row in a stub column; null when the row has none.
    const TRPTStubCell* stubCell(const TRPTItem& reportRow, Id idDgs) const;

private:
    void readTemplate(const common::XmlNode& gsn, const TdmSettings& settings);
    void readTable(const common::XmlNode& row, TRPTTable& table, const TdmSettings& settings) const;
    void readReport(const common::XmlNode& report, const TdmSettings& settings);

    std::vector<TRPTPart> parts_;
    std::map<Id, std::string> units_;
    std::map<Id, std::string> periods_;
    std::map<Id, TRPTReference> references_;
    std::multimap<Id, TRPTItem> reportRows_;  // by ID_DROW
    std::map<std::tuple<Id, Id, Id>, std::string> cells_;  // ID_ROWRPT, ID_DGP, ID_UOM
    std::map<std::pair<Id, Id>, TRPTStubCell> stubCells_;  // ID_ROWRPT, ID_DGS
};

}  // namespace ovidat::printing
