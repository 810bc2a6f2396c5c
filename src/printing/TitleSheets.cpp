/*
 * Lays out the title and signature sheets of a printed copy of a state statistical form as fixed
 * grids of merged, wrapped cells. Every text goes through put, which merges columns first..last on
 * one row, or down to lastRow when one is given. On the title sheet, blocks are placed at row
 * offsets from a, which moves down two rows for a private form, and from m, the last submission
 * row. Because of m, the respondent block follows however many submission records there are. Blank
 * copies leave the register code, the detailing position and the contact line empty.
 */
#include "printing/TitleSheets.h"

#include <algorithm>

namespace ovidat::printing {

namespace {

enum Box { kOpen = 0, kBoxed = 1 };

// Wrapped, vertically centred 11 pt text; passing text false drops the "@" text number format, and
// boxed draws thin borders on all four sides.
CellStyle titleStyle(HAlign align, bool boxed, bool text = true)
{
    CellStyle style;
    style.hAlign = align;
    style.vAlign = VAlign::Centre;
    style.wrap = true;
    style.fontSize = 11;
    style.text = text;
    if (boxed) std::fill(std::begin(style.borders), std::end(style.borders), 1);
    return style;
}

// A negative lastRow keeps the range to one row.
void put(Sheet& sheet, int row, int first, int last, std::string text, const CellStyle& style, int lastRow = -1)
{
    sheet.setRange({row, first, lastRow < 0 ? row : lastRow, last}, std::move(text), style);
}

// The submission records: one box over all of them, inner horizontal borders absent.
int putSubmissions(Sheet& sheet, const TMetadataInfo& info, int a)
{
    const int count = static_cast<int>(info.FORM_EXTATTR.size());
    // Records start under the heading row a+6, at row 9 when a is 2.
    int row = a + 7;
    for (int i = 0; i < count; ++i) {
        const SubmissionRecord& record = info.FORM_EXTATTR[i];
        // The first record spans three rows, beside the form index, code and repeat-type rows in
        // columns 12-15; each later record takes one row.
        const int last = i == 0 ? a + 9 : row;
        CellStyle text = titleStyle(HAlign::Left, true, false);
        // Inner edges lose their borders, with no top after the first record and no bottom before
        // the last, so all records share one box.
        if (i > 0) text.borders[1] = 0;
        if (i < count - 1) text.borders[3] = 0;
        CellStyle deadline = text;
        deadline.hAlign = HAlign::Centre;
        // Respondents and addressees are separated by a line holding a single space.
        put(sheet, row, 1, 8, record.respondents + "\n \n" + record.addressees, text, last);
        put(sheet, row, 9, 10, record.deadline, deadline, last);
        row = last + 1;
    }
    // Answers the last row used: with a of 2, three records fill rows 9-11, 12 and 13 and give 13;
    // with no records it gives a+6.
    return row - 1;
}

}  // namespace

Sheet titleSheet(const TMetadataInfo& info, const TReportMeta& meta, const TRespChars& chars, const TitleFacts& facts)
{
    Sheet sheet;
    sheet.name = "Титульный";
    sheet.keepWhole = true;
    sheet.pageNumbers = false;
    // Columns 1-15 carry the form at 67 pixels, with 10-pixel margins in columns 0 and 16.
    sheet.setColumnWidth(0, 10);
    for (int c = 1; c <= 15; ++c) sheet.setColumnWidth(c, 67);
    sheet.setColumnWidth(16, 10);
    const CellStyle centred = titleStyle(HAlign::Centre, true);
    put(sheet, 0, 1, 15, "Копия электронного документа", titleStyle(HAlign::Left, false));
    // put has grown hiddenRows to cover row 0, so it can be indexed here; that line stays in the
    // sheet but is hidden.
    sheet.hiddenRows[0] = true;
    put(sheet, 2, 1, 15, info.NAME_DOC, centred);
    // A private form spends row 4 on the confidentiality line, so every later block moves down two
    // rows.
    const int a = info.IS_PRIVATE ? 4 : 2;
    if (info.IS_PRIVATE) put(sheet, 4, 1, 15, "КОНФИДЕНЦИАЛЬНОСТЬ ГАРАНТИРУЕТСЯ ПОЛУЧАТЕЛЕМ ИНФОРМАЦИИ", centred);
    put(sheet, a + 2, 1, 15,
        "Представление искаженных данных государственной статистической отчетности, несвоевременное представление "
        "или непредставление такой отчетности влекут применение мер административной или уголовной "
        "ответственности в соответствии с законодательными актами",
        centred);
    // A blank copy takes its period from the caller's custom name instead of the report's facts.
    const std::string period = chars.isBlank ? chars.customPeriodName : facts.periodName;
    put(sheet, a + 4, 3, 13, info.NAME_FT + " за " + period, centred);
    put(sheet, a + 6, 1, 8, "Представляют респонденты", centred);
    put(sheet, a + 6, 9, 10, "Срок представления", centred);
    put(sheet, a + 6, 12, 15, "Форма " + info.INDEX_TEMPLATE, centred);
    // The respondent block starts two rows below m, the last submission row.
    const int m = putSubmissions(sheet, info, a);
    put(sheet, a + 7, 12, 13, "Код формы по ОКУД", centred);
    put(sheet, a + 7, 14, 15, info.OKUD_FT, centred);
    put(sheet, a + 8, 12, 15, info.REPEAT_TYPE, centred);
    // These left-aligned rows drop the text number format, while the e-mail row below keeps it.
    const CellStyle left = titleStyle(HAlign::Left, true, false);
    put(sheet, m + 2, 1, 15, "Полное наименование юридического лица: " + chars.predprFullName, left);
    put(sheet, m + 3, 1, 15, "Полное наименование обособленного подразделения юридического лица: " + chars.fullName, left);
    put(sheet, m + 4, 1, 15, "Почтовый адрес (фактический): " + chars.postAddress, left);
    put(sheet, m + 5, 1, 15, "Электронный адрес (www, e-mail): " + chars.email, titleStyle(HAlign::Left, true));
    put(sheet, m + 6, 1, 5, "Регистрационный номер респондента в статистическом регистре (ОКПО)", centred);
    put(sheet, m + 6, 6, 10, "Учетный номер плательщика (УНП)", centred);
    // Row m+7 numbers the columns of the code block, and row m+8 holds their values.
    put(sheet, m + 7, 1, 5, "1", centred);
    put(sheet, m + 7, 6, 10, "2", centred);
    // The code from meta is left out on a blank copy.
    put(sheet, m + 8, 1, 5, chars.isBlank ? std::string() : meta.CODE_ESN, centred);
    put(sheet, m + 8, 6, 10, chars.unp, centred);
    // The third code column, 11-15, is filled only for forms with detailing; otherwise those cells
    // stay unset.
    if (info.IS_HAVE_DETAIL) {
        put(sheet, m + 6, 11, 15, info.CODE_DET, centred);
        put(sheet, m + 7, 11, 15, "3", centred);
        put(sheet, m + 8, 11, 15, chars.isBlank ? std::string() : facts.detailingPosition, centred);
    }
    return sheet;
}

Sheet signatureSheet(const TReportMeta& meta, const TRespChars& chars)
{
    Sheet sheet;
    sheet.name = "Подпись";
    // A 2-pixel margin, then sixteen 63-pixel columns.
    sheet.setColumnWidth(0, 2);
    for (int c = 1; c <= 16; ++c) sheet.setColumnWidth(c, 63);
    const auto style = [](double size, VAlign vertical, bool line) {
        CellStyle s;
        s.hAlign = HAlign::Centre;
        s.vAlign = vertical;
        s.wrap = true;
        s.fontSize = size;
        // line draws only the bottom border, the rule a value is written on.
        if (line) s.borders[3] = 1;
        return s;
    };
    const CellStyle caption = style(10, VAlign::Top, false);
    put(sheet, 0, 1, 4,
        "Руководитель респондента или уполномоченный на составление и представление первичных статистических "
        "данных работник респондента",
        style(10, VAlign::Bottom, false));
    // Empty 12 pt cells at columns 5, 10 and 12 separate the signature fields without rules.
    for (int spacer : {5, 10, 12}) sheet.setCell(0, spacer, {}, style(12, VAlign::Bottom, false));
    put(sheet, 0, 6, 9, chars.signerPosition, style(11, VAlign::Bottom, true));
    // The signature cell gets its rule, and row 1 its caption, only when isSignaturePositionNeeded
    // is set.
    sheet.setCell(0, 11, {}, style(12, VAlign::Bottom, chars.isSignaturePositionNeeded));
    put(sheet, 0, 13, 16, chars.signerName, style(12, VAlign::Bottom, true));
    put(sheet, 1, 6, 9, "(должность)", caption);
    if (chars.isSignaturePositionNeeded) sheet.setCell(1, 11, "(подпись)", caption);
    put(sheet, 1, 13, 16, "(инициалы, фамилия)", caption);
    // Row 3 holds the contact details and the report date, captioned in row 4; a blank copy leaves
    // the contact line empty.
    put(sheet, 3, 1, 8, chars.isBlank ? std::string() : meta.PHONE + ", " + meta.EMAIL, style(12, VAlign::Bottom, true));
    put(sheet, 3, 12, 16, chars.reportDate, style(12, VAlign::Bottom, true));
    put(sheet, 4, 1, 8, "(контактный номер телефона, адрес электронной почты)", caption);
    put(sheet, 4, 12, 16, "(дата составления государственной статистической отчетности)", caption);
    return sheet;
}

}  // namespace ovidat::printing
