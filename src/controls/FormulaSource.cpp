/*
 * Parses formula source text into FormulaSource trees by recursive descent. Lexer produces one
 * token at a time and tracks line and column, and Parser keeps a single lookahead token that its
 * helpers consume with take and the expect functions. A text is a sequence of "formula" blocks,
 * each with an id, header words and a braced list of clauses ending in ';', of which check is
 * required. Expressions descend through binaryLevel by precedence to unary and primary, with a
 * nesting limit and a per-formula operation limit. Every error throws FormulaSyntaxError naming
 * the line and column of the offending place.
 */
#include "controls/FormulaSource.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "controls/FormulaDatasets.h"

namespace ovidat::controls::formula {

namespace {

// begin and end are byte offsets into the source, which the check clause uses to cut out its text;
// an End token with empty text marks the end of input.
struct Token {
    enum class Kind { End, Name, Number, String, Symbol };
    Kind kind = Kind::End;
    std::string text;
    SourcePlace place;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Every parse error leaves through here, so each FormulaSyntaxError message begins with the line
// and column of place.
[[noreturn]] void fail(const SourcePlace& place, const std::string& message)
{
    throw FormulaSyntaxError("строка " + std::to_string(place.line) + ", позиция " + std::to_string(place.column) +
                             ": " + message);
}

class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    Token next()
    {
        skipBlanks();
        Token t;
        t.place = place_;
        t.begin = at_;
        // At the end of input the token keeps Kind::End, which stops the parser's loops.
        if (at_ >= text_.size()) return t;
        const char c = text_[at_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Token::Kind::Name;
            // The first character cannot be a digit, but later ones may be, so R300 and _x1 are
            // each one name.
            while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                advance();
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = Token::Kind::Number;
            // Any run of digits and dots forms one token, so 12.5 is a single number; integer()
            // rejects such text where a whole number is needed.
            while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.'))
                advance();
        } else if (c == '\'' || c == '"') {
            t.kind = Token::Kind::String;
            // A string token's text is the unquoted value, not the source slice, and end is set
            // here because that slice is not copied.
            t.text = quoted(c, t.place);
            t.end = at_;
            return t;
        } else {
            t.kind = Token::Kind::Symbol;
            // Two-character operators win over their first character, so "<=" gives one token of
            // length 2 rather than "<" followed by "=".
            static const char* const kTwoChar[] = {"<=", ">=", "<>", "=>", "&&", "||"};
            std::size_t length = 1;
            for (const char* s : kTwoChar)
                if (text_.compare(at_, 2, s) == 0) length = 2;
            // A character outside the operator set stops the parse at its position instead of
            // becoming a token.
            if (length == 1 && std::string_view("{}()[],;.=<>+-*/!~").find(c) == std::string_view::npos)
                fail(place_, "недопустимый символ '" + std::string(1, c) + "'");
            for (std::size_t i = 0; i < length; ++i) advance();
        }
        t.end = at_;
        t.text = text_.substr(t.begin, t.end - t.begin);
        return t;
    }

    const std::string& text() const { return text_; }

private:
    void advance()
    {
        // Column counts characters, not bytes: a UTF-8 continuation byte (10xxxxxx) does not move
        // it, so a two-byte letter advances the column by one.
        if (text_[at_] == '\n') {
            ++place_.line;
            place_.column = 1;
        } else if ((static_cast<unsigned char>(text_[at_]) & 0xC0) != 0x80) {
            ++place_.column;
        }
        ++at_;
    }

    void skipBlanks()
    {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                advance();
            } else if (text_.compare(at_, 2, "//") == 0) {
                while (at_ < text_.size() && text_[at_] != '\n') advance();
            } else {
                break;
            }
        }
    }

    // A text in quotes; the quote itself is written twice inside.
    std::string quoted(char quote, const SourcePlace& start)
    {
        std::string value;
        // Skips the opening quote; start still points at it, so an unclosed string is reported
        // where it began.
        advance();
        for (;;) {
            if (at_ >= text_.size()) fail(start, "незакрытая строка");
            if (text_[at_] == quote) {
                advance();
                // A doubled quote stands for one quote character and does not end the string:
                // 'it''s' yields it's.
                if (at_ < text_.size() && text_[at_] == quote) {
                    value += quote;
                    advance();
                    continue;
                }
                return value;
            }
            value += text_[at_];
            advance();
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
    SourcePlace place_;
};

// An object component: a letter (G, R or T) followed by digits.
std::optional<std::int32_t> componentNumber(const Token& t, char letter)
{
    // Needs the letter plus at least one more character and is case-sensitive: R300 gives 300,
    // while Rate or r3 give nullopt because the remaining text is not all digits.
    if (t.kind != Token::Kind::Name || t.text.size() < 2 || t.text[0] != letter) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(t.text.data() + 1, t.text.data() + t.text.size(), value);
    if (end != t.text.data() + t.text.size()) return std::nullopt;
    // All digits, but more than the 32-bit number holds: an object name out of range, not a name.
    if (error == std::errc::result_out_of_range)
        fail(t.place, "номер в \"" + t.text + "\" вне допустимого диапазона (до " + std::to_string(INT32_MAX) + ")");
    if (error != std::errc()) return std::nullopt;
    return value;
}

// The text with every run of blanks made one space, without blanks at the ends.
std::string collapsedBlanks(const std::string& text)
{
    // Runs of blanks become one space and blanks at either end are dropped, for example "G1  >=\n
    // G2 " becomes "G1 >= G2".
    std::string out;
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool isObjectName(const Token& t)
{
    // Any name of this shape counts as an object, so such names can never serve as constants.
    return componentNumber(t, 'G') || componentNumber(t, 'R') || componentNumber(t, 'T');
}

class Parser {
public:
    // Primes the lookahead; from here on token_ always holds the next unconsumed token.
    explicit Parser(const std::string& text) : lexer_(text) { token_ = lexer_.next(); }

    std::vector<FormulaSource> formulas()
    {
        std::vector<FormulaSource> out;
        while (token_.kind != Token::Kind::End) out.push_back(formula());
        return out;
    }

private:
    bool isSymbol(const char* s) const { return token_.kind == Token::Kind::Symbol && token_.text == s; }
    bool isWord(const char* s) const { return token_.kind == Token::Kind::Name && token_.text == s; }
    Token take()
    {
        Token t = token_;
        token_ = lexer_.next();
        return t;
    }
    void expectSymbol(const char* s)
    {
        if (!isSymbol(s)) fail(token_.place, std::string("ожидается \"") + s + "\"");
        take();
    }
    void expectWord(const char* s)
    {
        if (!isWord(s)) fail(token_.place, std::string("ожидается \"") + s + "\"");
        take();
    }
    // The minus is a separate token, so "- 5" is read as -5; from_chars rejects 1.5 and values
    // beyond 64 bits with the same message.
    std::int64_t integer(const char* what)
    {
        const bool negative = isSymbol("-");
        if (negative) take();
        if (token_.kind != Token::Kind::Number) fail(token_.place, std::string("ожидается ") + what);
        std::int64_t value = 0;
        const Token t = take();
        const auto [end, error] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
        if (error != std::errc() || end != t.text.data() + t.text.size())
            fail(t.place, std::string("ожидается ") + what);
        return negative ? -value : value;
    }
    // An integer that must fit the 32-bit field it is stored in.
    std::int32_t integer32(const char* what)
    {
        // The place is taken before integer() consumes tokens, so a range error points at the
        // minus sign when there is one.
        const SourcePlace place = token_.place;
        const std::int64_t value = integer(what);
        if (value < INT32_MIN || value > INT32_MAX)
            fail(place, std::string(what) + " вне допустимого диапазона (от " + std::to_string(INT32_MIN) + " до " +
                            std::to_string(INT32_MAX) + ")");
        return static_cast<std::int32_t>(value);
    }
    std::string text(const char* what)
    {
        // Accepts a quoted string or a bare number, so a code can be written '10' or 10; a number
        // keeps its source text.
        if (token_.kind != Token::Kind::String && token_.kind != Token::Kind::Number)
            fail(token_.place, std::string("ожидается ") + what);
        return take().text;
    }

    FormulaSource formula();
    void header(FormulaSource& f);
    void clause(FormulaSource& f);
    FilterItem filterItem();
    ObjectName object();
    std::unique_ptr<Expression> expression();
    std::unique_ptr<Expression> binaryLevel(int level);
    std::unique_ptr<Expression> unary();
    std::unique_ptr<Expression> primary();

    // Nesting of expressions; a limit keeps a damaged text from exhausting the stack.
    static constexpr int kMaxDepth = 200;
    // Every operand and every parenthesised expression passes through unary, so guarding there
    // counts real nesting; the destructor restores the depth on any exit, thrown errors included.
    class DepthGuard {
    public:
        DepthGuard(int& depth, const SourcePlace& place) : depth_(depth)
        {
            if (++depth_ > kMaxDepth) fail(place, "выражение вложено слишком глубоко");
        }
        ~DepthGuard() { --depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        int& depth_;
    };

    Lexer lexer_;
    Token token_;
    int depth_ = 0;
    // Counts binary operators of the current formula only; formula() resets it.
    static constexpr int kMaxOperations = 5000;
    int operations_ = 0;  // of the formula being read
};

FormulaSource Parser::formula()
{
    FormulaSource f;
    f.place = token_.place;
    // Resets the operation count so each formula gets the full limit.
    operations_ = 0;
    expectWord("formula");
    f.id = integer("номер формулы (ID_FL)");
    header(f);
    expectSymbol("{");
    while (!isSymbol("}")) {
        if (token_.kind == Token::Kind::End) fail(token_.place, "ожидается \"}\"");
        clause(f);
    }
    take();
    // The error points at the formula's start, since no single token is at fault.
    if (!f.check) fail(f.place, "у формулы нет условия check");
    return f;
}

void Parser::header(FormulaSource& f)
{
    // Header words may come in any order and may repeat, with the last one winning; the loop ends
    // at the first other token, normally "{".
    for (;;) {
        if (isWord("order")) {
            take();
            f.order = integer32("порядковый номер");
        } else if (isWord("level")) {
            take();
            f.level = integer32("уровень контроля");
        } else if (isWord("table")) {
            take();
            f.table = integer32("номер таблицы");
        } else if (isWord("row") || isWord("graph") || isWord("cell")) {
            // The kind is picked before take(), while the word is still the lookahead.
            f.kind = isWord("row") ? ftRow : isWord("graph") ? ftGraph : ftCell;
            take();
        } else {
            break;
        }
    }
    if (f.kind == -1) fail(token_.place, "ожидается вид формулы: row, graph или cell");
    // Row and graph formulas must name their table; a cell formula may leave it out.
    if (f.kind != ftCell && !f.table)
        fail(token_.place, "у формулы строк или граф должна быть указана таблица (table)");
}

void Parser::clause(FormulaSource& f)
{
    // The clause word is consumed before it is checked, so the error points at that word.
    const Token word = take();
    if (word.kind != Token::Kind::Name) fail(word.place, "ожидается text, comment, const, filter, detailing или check");
    if (word.text == "text") {
        f.text = text("текст формулы");
    } else if (word.text == "comment") {
        f.comment = text("комментарий");
    } else if (word.text == "const") {
        // A name such as R1 is refused as a constant because in an expression it would read as a
        // template object.
        if (token_.kind != Token::Kind::Name || isObjectName(token_)) fail(token_.place, "ожидается имя константы");
        Constant c{take().text, {}};
        expectSymbol("=");
        const bool negative = isSymbol("-");
        if (negative) take();
        if (token_.kind != Token::Kind::Number) fail(token_.place, "ожидается значение константы");
        // The sign is kept in the stored text: const k = -2.5 stores "-2.5".
        c.value = (negative ? "-" : "") + take().text;
        f.constants.push_back(std::move(c));
    } else if (word.text == "filter") {
        f.filters.push_back(filterItem());
        while (isSymbol(",")) {
            take();
            f.filters.push_back(filterItem());
        }
    } else if (word.text == "detailing") {
        f.detailing.push_back(text("код позиции детализации"));
        while (isSymbol(",")) {
            take();
            f.detailing.push_back(text("код позиции детализации"));
        }
    } else if (word.text == "check") {
        // The check text is the source from its first token up to the lookahead that ended the
        // expression, normally ';'.
        const std::size_t begin = token_.begin;
        f.check = expression();
        f.checkText = collapsedBlanks(lexer_.text().substr(begin, token_.begin - begin));
    } else {
        fail(word.place, "неизвестное предложение \"" + word.text + "\"");
    }
    // Every clause, of any kind, must end with ';'.
    expectSymbol(";");
}

FilterItem Parser::filterItem()
{
    FilterItem item;
    // "not" must come before "tree": not tree R5 excludes a branch, while tree not R5 fails
    // because object() meets "not".
    if (isWord("not")) {
        take();
        item.exclude = true;
    }
    if (isWord("tree")) {
        take();
        item.tree = true;
    }
    item.object = object();
    return item;
}

ObjectName Parser::object()
{
    ObjectName o;
    o.place = token_.place;
    // Components are read in the fixed order T, R, G; only after a table is a dot required between
    // them.
    if (const auto table = componentNumber(token_, 'T')) {
        o.table = *table;
        take();
        expectSymbol(".");
    }
    if (const auto row = componentNumber(token_, 'R')) {
        o.row = *row;
        take();
        // Position and optional unit follow the row in brackets: R300['10.11', '168'].
        if (isSymbol("[")) {
            take();
            o.position = text("код позиции справочника");
            if (isSymbol(",")) {
                take();
                o.unit = text("код единицы измерения");
            }
            expectSymbol("]");
        }
        // With no table no dot is consumed after the row, so a row name followed by a graph name,
        // as in R300 G3, reads as one object.
        if (o.table) expectSymbol(".");
    }
    if (const auto graph = componentNumber(token_, 'G')) {
        o.graph = *graph;
        take();
    }
    // A table makes the full cell form required: T2.R300 alone is rejected.
    if (o.table && (!o.row || !o.graph)) fail(o.place, "ячейка записывается как T<таблица>.R<строка>.G<графа>");
    if (!o.row && !o.graph)
        fail(o.place, "ожидается объект макета (G<графа>, R<строка> или T<таблица>.R<строка>.G<графа>)");
    // Any object may end with a detailing code in braces, as G1{'01'}.
    if (isSymbol("{")) {
        take();
        o.detailing = text("код позиции детализации");
        expectSymbol("}");
    }
    return o;
}

// Levels from the loosest: "=>" and "~", "||", "&&", comparisons, "+ -", "* /".
std::unique_ptr<Expression> Parser::binaryLevel(int level)
{
    static const std::vector<std::vector<std::pair<const char*, int>>> kLevels = {
        {{"=>", opImplication}, {"~", opEquivalence}},
        {{"||", opOr}},
        {{"&&", opAnd}},
        {{"=", opEqu}, {"<>", opNotEqu}, {"<", opLess}, {"<=", opEquLess}, {">", opGreater}, {">=", opEquGreater}},
        {{"+", opPlus}, {"-", opMinus}},
        {{"*", opMul}, {"/", opDiv}},
    };
    // Past the tightest level the operands are unary expressions.
    if (level == static_cast<int>(kLevels.size())) return unary();
    // Each level reads its operands one level tighter and loops over its own operators, so they
    // associate to the left: 1-2-3 builds (1-2)-3.
    auto left = binaryLevel(level + 1);
    for (;;) {
        int operation = -1;
        for (const auto& [sign, code] : kLevels[static_cast<std::size_t>(level)])
            if (isSymbol(sign)) operation = code;
        if (operation == -1) return left;
        auto node = std::make_unique<Expression>();
        node->place = token_.place;
        // The limit is checked before the operator is taken, so the error points at that operator.
        if (++operations_ > kMaxOperations) fail(token_.place, "в формуле слишком много операций");
        take();
        node->kind = Expression::Kind::Binary;
        node->operation = operation;
        node->left = std::move(left);
        node->right = binaryLevel(level + 1);
        left = std::move(node);
    }
}

std::unique_ptr<Expression> Parser::expression()
{
    return binaryLevel(0);
}

std::unique_ptr<Expression> Parser::unary()
{
    const DepthGuard guard(depth_, token_.place);
    if (isSymbol("-") || isSymbol("!")) {
        auto node = std::make_unique<Expression>();
        node->place = token_.place;
        node->kind = take().text == "-" ? Expression::Kind::Negate : Expression::Kind::Not;
        node->left = unary();
        // A minus directly before a number is folded into the literal: -5 becomes Number "-5" with
        // no Negate node.
        if (node->kind == Expression::Kind::Negate && node->left->kind == Expression::Kind::Number &&
            node->left->text.front() != '-') {
            node->left->text = "-" + node->left->text;
            return std::move(node->left);
        }
        return node;
    }
    return primary();
}

std::unique_ptr<Expression> Parser::primary()
{
    auto node = std::make_unique<Expression>();
    node->place = token_.place;
    if (isSymbol("(")) {
        take();
        // The node built above is replaced by the inner expression, so the place kept is that of
        // the expression's first token inside the parentheses.
        node = expression();
        expectSymbol(")");
    } else if (token_.kind == Token::Kind::Number) {
        node->text = take().text;
    } else if (isWord("round")) {
        take();
        expectSymbol("(");
        node->kind = Expression::Kind::Round;
        node->operation = opRound;
        node->left = expression();
        expectSymbol(",");
        node->right = expression();
        expectSymbol(")");
    } else if (isObjectName(token_)) {
        node->kind = Expression::Kind::Object;
        node->object = object();
    } else if (token_.kind == Token::Kind::Name) {
        // The name is not checked here against the formula's const clauses.
        node->kind = Expression::Kind::Constant;
        node->text = take().text;
    } else {
        fail(token_.place, "ожидается число, константа, объект макета или \"(\"");
    }
    return node;
}

}  // namespace

std::vector<FormulaSource> parseFormulas(const std::string& source)
{
    // Each call uses a fresh Parser, so no state is carried between texts.
    return Parser(source).formulas();
}

}  // namespace ovidat::controls::formula
