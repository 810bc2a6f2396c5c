// The projections of a template document into its metadata datasets, carried
// out in one walk over the libxml2 tree.

#include <libxml/tree.h>

#include "templates/AttributeValues.h"
#include "templates/TemplateDocument.h"
#include "templates/TemplateXmlWalk.h"

namespace ovidat::templates {

namespace {

using xmlwalk::NodeAttributes;

// Appends one record per template element to the datasets it refers to. Nested elements take their
// parent's identifier as the foreign key instead of reading it from their own attributes. Records
// are only appended here; calling finish() is left to the caller.
class Projector {
public:
    explicit Projector(TemplateDatasets& data) : data_(data) {}

    // Reads only the first TEMPLATE_GSN child of the root. The walk order fixes each vector's
    // document order, which the stable sort in finish() keeps for equal keys.
    void project(const xmlNode* root)
    {
        const xmlNode* gsn = xmlwalk::firstElement(root, "TEMPLATE_GSN");
        xmlwalk::forEachElement(gsn, "DESCRIPTION", [this](const xmlNode* n) { addFormTemplate(n); });
        xmlwalk::forEachRow(gsn, "PARTS", [this](const xmlNode* n) { addPart(n); });
        xmlwalk::forEachRow(gsn, "REFERENCES", [this](const xmlNode* n) { addReferenceList(n); });
        xmlwalk::forEachRow(gsn, "UNIT_OF_MEASURE", [this](const xmlNode* n) { addUnit(n); });
        xmlwalk::forEachElement(gsn, "PERIOD_TYPE", [this](const xmlNode* n) { addPeriodType(n); });
    }

private:
    // Copies the attribute text into the datasets' string pool, so the view stays valid after the
    // libxml2 tree is freed.
    std::string_view text(const NodeAttributes& a, const char* name) { return data_.strings.add(a.get(name)); }
    // The numeric helpers pass the raw attribute text to toId and toNumber at the field's width.
    // No range or presence check is made here.
    static std::int64_t id(const NodeAttributes& a, const char* name) { return toId(a.get(name)); }
    static std::int32_t i4(const NodeAttributes& a, const char* name) { return toNumber<std::int32_t>(a.get(name)); }
    static std::int16_t i2(const NodeAttributes& a, const char* name) { return toNumber<std::int16_t>(a.get(name)); }

    // One record is made per DESCRIPTION element under TEMPLATE_GSN, so a document may yield
    // several form template rows.
    void addFormTemplate(const xmlNode* node)
    {
        const NodeAttributes a(node);
        auto& r = data_.formTemplate.emplace_back();
        r.ID_FT = id(a, "ID_FT");
        r.INDEX_FT = text(a, "INDEX_FT");
        r.NAME_FT = text(a, "NAME_FT");
        r.OKUD_FT = text(a, "OKUD_FT");
        r.ID_ESNT = id(a, "ID_ESNT");
        r.ID_PT = id(a, "ID_PT");
        r.ID_REFLST = id(a, "ID_REFLST");
        r.IS_HAVE_DETAIL = i2(a, "IS_HAVE_DETAIL");
        r.INDEX_TEMPLATE = text(a, "INDEX_TEMPLATE");
        r.VER_NUMBER = i4(a, "VER_NUMBER");
    }

    void addPart(const xmlNode* node)
    {
        const NodeAttributes a(node);
        auto& r = data_.descriptionPart.emplace_back();
        r.ID_DPART = id(a, "ID_DPART");
        r.NUMBER_DPART = i4(a, "NUMBER_DPART");
        r.NAME_DPART = text(a, "NAME_DPART");
        // The id is copied before the nested walk so that every table under this part carries it
        // as ID_DPART.
        const std::int64_t idPart = r.ID_DPART;
        xmlwalk::forEachRow(node, "TABLES", [this, idPart](const xmlNode* n) { addTable(n, idPart); });
    }

    void addTable(const xmlNode* node, std::int64_t idPart)
    {
        const NodeAttributes a(node);
        auto& r = data_.descriptionTable.emplace_back();
        r.ID_DTABLE = id(a, "ID_DTABLE");
        r.ID_DPART = idPart;
        r.NUMBER_DTABLE = i4(a, "NUMBER_DTABLE");
        r.NAME_DTABLE = text(a, "NAME_DTABLE");
        r.ORDER_DTABLE = i4(a, "ORDER_DTABLE");
        r.ID_UOM = id(a, "ID_UOM");
        r.FORMAT_UOM = text(a, "FORMAT_UOM");
        r.IS_PRIORITY_ROW = i2(a, "IS_PRIORITY_ROW");
        r.HEIGHT_HEADER = i4(a, "HEIGHT_HEADER");
        r.NAME_HEADER_GRAPH = text(a, "NAME_HEADER_GRAPH");
        r.WIDTH_COL_CODE = i4(a, "WIDTH_COL_CODE");
        r.WIDTH_COL_NAME = i4(a, "WIDTH_COL_NAME");
        r.WIDTH_COL_UOM = i4(a, "WIDTH_COL_UOM");
        // Graphs, rows and dead cells are walked in that order, and each is stamped with this
        // table's ID_DTABLE. The sort in finish() later regroups them by table.
        const std::int64_t idTable = r.ID_DTABLE;
        xmlwalk::forEachRow(node, "GRAPH_PROGRAPH", [this, idTable](const xmlNode* n) { addGraph(n, idTable); });
        xmlwalk::forEachRow(node, "ROW_IN_TABLE", [this, idTable](const xmlNode* n) { addRow(n, idTable); });
        // DEATH_GRAPH_CELL rows go into descriptionGraphCell; only their row, graph and position
        // ids are read.
        xmlwalk::forEachRow(node, "DEATH_GRAPH_CELL", [this, idTable](const xmlNode* n) { addDeadCell(n, idTable); });
    }

    void addGraph(const xmlNode* node, std::int64_t idTable)
    {
        const NodeAttributes a(node);
        auto& r = data_.descriptionGraphP.emplace_back();
        r.ID_DGP = id(a, "ID_DGP");
        // The parent link is kept as read, unlike ID_PARENT_REF of positions, which is normalised
        // to -1.
        r.ID_PARENT_DGP = id(a, "ID_PARENT_DGP");
        r.NUMBER_DGP = i4(a, "NUMBER_DGP");
        r.NAME_DGP = text(a, "NAME_DGP");
        r.WIDTH_GRAPH = i4(a, "WIDTH_GRAPH");
        r.ID_UOM = id(a, "ID_UOM");
        r.FORMAT_UOM = text(a, "FORMAT_UOM");
        r.ID_DTABLE = idTable;
        r.ISLEAF = i2(a, "ISLEAF");
        r.LVL = i4(a, "LVL");
    }

    void addRow(const xmlNode* node, std::int64_t idTable)
    {
        const NodeAttributes a(node);
        auto& r = data_.descriptionRow.emplace_back();
        r.ID_DROW = id(a, "ID_DROW");
        // CODE_DROW is stored as a 32-bit number, not as text.
        r.CODE_DROW = i4(a, "CODE_DROW");
        r.NUMBER_DROW = i4(a, "NUMBER_DROW");
        r.NAME_DROW = text(a, "NAME_DROW");
        r.ID_UOM = id(a, "ID_UOM");
        r.FORMAT_UOM = text(a, "FORMAT_UOM");
        r.TYPE_ROW = i2(a, "TYPE_ROW");
        r.ID_REFLST = id(a, "ID_REFLST");
        r.IS_FILL_FULL_RESULT = i2(a, "IS_FILL_FULL_RESULT");
        r.ID_DTABLE = idTable;
    }

    void addDeadCell(const xmlNode* node, std::int64_t idTable)
    {
        const NodeAttributes a(node);
        auto& r = data_.descriptionGraphCell.emplace_back();
        r.ID_DROW = id(a, "ID_DROW");
        r.ID_DGP = id(a, "ID_DGP");
        r.ID_REF = id(a, "ID_REF");
        r.ID_DTABLE = idTable;
    }

    void addReferenceList(const xmlNode* node)
    {
        const NodeAttributes a(node);
        auto& r = data_.referenceList.emplace_back();
        r.ID_REFLST = id(a, "ID_REFLST");
        r.NAME_REFLST = text(a, "NAME_REFLST");
        r.TYPE_REFLST = i2(a, "TYPE_REFLST");
        // Positions and their unit rows both take the list's id as ID_REFLST. Unit rows link to
        // positions only through ID_REF.
        const std::int64_t idList = r.ID_REFLST;
        xmlwalk::forEachRow(node, "REFERENCE_POSITIONS", [this, idList](const xmlNode* n) { addPosition(n, idList); });
        xmlwalk::forEachRow(node, "REFERENCE_UOM", [this, idList](const xmlNode* n) { addPositionUnit(n, idList); });
    }

    void addPosition(const xmlNode* node, std::int64_t idList)
    {
        const NodeAttributes a(node);
        auto& r = data_.reference.emplace_back();
        r.ID_REF = id(a, "ID_REF");
        const std::int64_t parent = id(a, "ID_PARENT_REF");
        // An empty parent id is stored as -1, so this field never holds kEmpty. The other id
        // fields keep whatever id() answers.
        r.ID_PARENT_REF = isEmpty(parent) ? -1 : parent;
        r.CODE_REF = text(a, "CODE_REF");
        r.NAME_REF = text(a, "NAME_REF");
        r.IS_FULL_RESULT = i2(a, "IS_FULL_RESULT");
        r.ID_REFLST = idList;
        r.ISLEAF = i2(a, "ISLEAF");
    }

    void addPositionUnit(const xmlNode* node, std::int64_t idList)
    {
        const NodeAttributes a(node);
        auto& r = data_.uomByReference.emplace_back();
        r.ID_REF = id(a, "ID_REF");
        r.ID_REFLST = idList;
        r.ID_UOM = id(a, "ID_UOM");
        // Several unit rows for the same position keep their document order, because the ID_REF
        // sort is stable, so the first unit read stays first.
        r.FORMAT_UOM = text(a, "FORMAT_UOM");
    }

    void addUnit(const xmlNode* node)
    {
        const NodeAttributes a(node);
        auto& r = data_.uomList.emplace_back();
        r.ID_UOM = id(a, "ID_UOM");
        r.CODE_UOM = text(a, "CODE_UOM");
        r.NAME_UOM = text(a, "NAME_UOM");
    }

    void addPeriodType(const xmlNode* node)
    {
        const NodeAttributes a(node);
        auto& r = data_.periodType.emplace_back();
        r.ID_PT = id(a, "ID_PT");
        r.NAME_PT = text(a, "NAME_PT");
        const std::int64_t idType = r.ID_PT;
        // PERIOD elements are walked directly under each period type, and each period gets that
        // type's ID_PT.
        xmlwalk::forEachElement(node, "PERIOD", [this, idType](const xmlNode* n) { addPeriod(n, idType); });
    }

    void addPeriod(const xmlNode* node, std::int64_t idType)
    {
        const NodeAttributes a(node);
        auto& r = data_.period.emplace_back();
        r.ID_P = id(a, "ID_P");
        r.NAME_P = text(a, "NAME_P");
        // Dates are converted with toDate from the raw attribute text and are not pooled.
        r.BEGINDATE_P = toDate(a.get("BEGINDATE_P"));
        r.FINALDATE_P = toDate(a.get("FINALDATE_P"));
        r.ID_PT = idType;
        r.IS_LONG_TIME_STORE = i2(a, "IS_LONG_TIME_STORE");
    }

    // Held by reference, so the Projector must not outlive the datasets; projectTemplate uses it
    // only as a temporary.
    TemplateDatasets& data_;
};

}  // namespace

// A null document, or a root other than TEMPLATE_ROOT, yields empty datasets. These still pass
// through finish(), so the lookups exist and answer kNone.
std::shared_ptr<TemplateDatasets> projectTemplate(const _xmlDoc* document)
{
    auto data = std::make_shared<TemplateDatasets>();
    const xmlNode* root = document == nullptr ? nullptr : xmlDocGetRootElement(document);
    if (root != nullptr && xmlwalk::isElement(root, "TEMPLATE_ROOT")) Projector(*data).project(root);
    // finish() runs once, after every record is appended, because the indices it builds hold
    // vector positions.
    data->finish();
    return data;
}

}  // namespace ovidat::templates
