/*
 * Acts as a small preprocessor that resolves a shader template's conditionals for one key.
 * Comments go first, then the lines are walked in order: a stack of SBranch records tells whether
 * the current line is kept, and CExpression works out the conditions from the macros gathered so
 * far. A #define therefore affects only the conditions below it. Kept lines, other directives
 * among them, are copied unchanged and no macro is expanded in them.
 */
#include "tools/slk/VariantReducer.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

namespace slkpack {

namespace {

// Newlines inside comments are kept, so that the line numbers in error messages still match the
// template. A block comment that is never closed runs to the end of the text.
std::string StripComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            // The scan stops on the newline itself; it is written here and the loop's own
            // increment steps over it.
            if (i < text.size())
                out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            for (std::size_t j = i; j < (end == std::string::npos ? text.size() : end); ++j) {
                if (text[j] == '\n')
                    out += '\n';
            }
            // Leaves i on the closing slash, which the loop's increment then passes.
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Integer expressions of #if lines, C precedence, names replaced by their
// macros (undefined names are 0, as the preprocessor has them).
class CExpression {
public:
    // Text and macros are held by reference and must outlive the object. The depth counts how many
    // macros deep this evaluation is nested.
    CExpression(const std::string& text, const std::map<std::string, std::string>& macros, int depth = 0)
        : m_text(text), m_macros(macros), m_depth(depth)
    {
    }

    // Succeeds only when the whole text was used up: "1 2" fails because the 2 is left over. The
    // position is not reset, so an object serves for one evaluation.
    bool Evaluate(std::int64_t& value)
    {
        value = Binary(0);
        Skip();
        return m_ok && m_position == m_text.size();
    }

private:
    void Skip()
    {
        while (m_position < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_position])))
            ++m_position;
    }

    // Skips blanks, then consumes the token only if it matches; on a mismatch the caller can try
    // another operator from the same place.
    bool Take(const char* token)
    {
        Skip();
        const std::string t = token;
        if (m_text.compare(m_position, t.size(), t) != 0)
            return false;
        // "<" must not take the start of "<<" or "<=", and so on.
        const char next = m_position + t.size() < m_text.size() ? m_text[m_position + t.size()] : '\0';
        if (t.size() == 1 && (t == "<" || t == ">") && (next == t[0] || next == '='))
            return false;
        // In "1 || 0" the level of the single | must decline here, so that the || is still whole
        // when control returns to the loosest level.
        if (t.size() == 1 && (t == "&" || t == "|") && next == t[0])
            return false;
        if (t.size() == 1 && (t == "!" || t == "=") && next == '=')
            return false;
        m_position += t.size();
        return true;
    }

    // Reads one operand: prefix operators call this again for what follows them, a parenthesis
    // starts over at the loosest level, and the rest is a number or a name.
    std::int64_t Unary()
    {
        if (Take("!"))
            return !Unary();
        if (Take("~"))
            return ~Unary();
        if (Take("-"))
            return -Unary();
        if (Take("+"))
            return Unary();
        if (Take("(")) {
            const std::int64_t value = Binary(0);
            if (!Take(")"))
                m_ok = false;
            return value;
        }
        Skip();
        const std::size_t start = m_position;
        if (m_position < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_position]))) {
            // Takes letters too, so that a hex number and its suffix come as one piece. Base 0
            // then follows the C prefixes: 0x1Fu gives 31 and 010 gives 8.
            while (m_position < m_text.size() && std::isalnum(static_cast<unsigned char>(m_text[m_position])))
                ++m_position;
            std::string digits = m_text.substr(start, m_position - start);
            while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U'))
                digits.pop_back();
            try {
                return std::stoll(digits, nullptr, 0);
            } catch (...) {
                // stoll throws when a number does not fit 64 bits; that becomes a failed
                // expression instead of an exception in the caller.
                m_ok = false;
                return 0;
            }
        }
        while (m_position < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[m_position])) || m_text[m_position] == '_'))
            ++m_position;
        if (m_position == start) {
            // Nothing was read, so an operand is missing, as in "KEY &" or an empty condition.
            m_ok = false;
            return 0;
        }
        // "defined" is looked up like any other name. Unless it is a macro it counts as 0, and the
        // parenthesis left over from defined(X) makes Evaluate fail.
        const auto found = m_macros.find(m_text.substr(start, m_position - start));
        if (found == m_macros.end())
            return 0;
        // Stops a macro that leads back to itself, such as A defined as A, which would otherwise
        // recurse without end.
        if (m_depth > 32) {
            m_ok = false;
            return 0;
        }
        // The macro's text is evaluated as an expression of its own, as if in parentheses: with B
        // defined as 1 + 1, B * 2 gives 4.
        std::int64_t value = 0;
        if (!CExpression(found->second, m_macros, m_depth + 1).Evaluate(value))
            m_ok = false;
        return value;
    }

    // Binary operators by level, loosest first.
    std::int64_t Binary(int level)
    {
        // The index is the precedence level, and each level gets its operands from the next
        // tighter one. With KEY 13, KEY >> 2 & 3 shifts first to 3, then masks to 3.
        static const std::vector<std::vector<const char*>> kLevels = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"<<", ">>"}, {"+", "-"},
            {"*", "/", "%"},
        };
        if (level == int(kLevels.size()))
            return Unary();
        std::int64_t left = Binary(level + 1);
        // Looping here instead of recursing makes operators of one level group from the left: 10 -
        // 3 - 2 is 5.
        for (;;) {
            const char* matched = nullptr;
            for (const char* op : kLevels[std::size_t(level)]) {
                if (Take(op)) {
                    matched = op;
                    break;
                }
            }
            if (!matched || !m_ok)
                return left;
            // The right side is read even when the left one already decides || or &&, since its
            // text has to be consumed.
            const std::int64_t right = Binary(level + 1);
            const std::string op = matched;
            // Comparisons and logic give 1 or 0. A shift by a negative count or by 63 and more
            // gives 0, and a zero divisor marks the expression as failed.
            if (op == "||") left = left || right;
            else if (op == "&&") left = left && right;
            else if (op == "|") left |= right;
            else if (op == "^") left ^= right;
            else if (op == "&") left &= right;
            else if (op == "==") left = left == right;
            else if (op == "!=") left = left != right;
            else if (op == "<=") left = left <= right;
            else if (op == ">=") left = left >= right;
            else if (op == "<") left = left < right;
            else if (op == ">") left = left > right;
            else if (op == "<<") left = right >= 0 && right < 63 ? left << right : 0;
            else if (op == ">>") left = right >= 0 && right < 63 ? left >> right : 0;
            else if (op == "+") left += right;
            else if (op == "-") left -= right;
            else if (op == "*") left *= right;
            else if (right == 0) m_ok = false;
            else if (op == "/") left /= right;
            else left %= right;
        }
    }

    const std::string& m_text;
    const std::map<std::string, std::string>& m_macros;
    int m_depth;
    std::size_t m_position = 0;
    // Once false it stays false. Parsing may still unwind through several levels with placeholder
    // values, and Evaluate reports the failure at the end.
    bool m_ok = true;
};

// The state of one open #if. When outerActive is false no branch of it can become active, whatever
// its conditions say.
struct SBranch {
    bool outerActive;
    bool taken;  // some branch of this #if was taken
    bool active; // the current branch is taken
};

// Carriage returns count as blanks, so templates with Windows line ends give the same directives.
std::string Trimmed(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

} // namespace

// Writes out only on success and error only on failure, so a failed call leaves out as it was.
bool ReduceVariantSource(const std::string& templateText, std::uint32_t key, std::string& out, std::string& error)
{
    std::map<std::string, std::string> macros{{"KEY", std::to_string(key)}};
    std::vector<SBranch> branches;
    std::istringstream lines(StripComments(templateText));
    std::string line;
    std::string body;
    int number = 0;
    // The top of the stack is enough, because each record already has the state of the code around
    // it worked in.
    const auto active = [&] { return branches.empty() || branches.back().active; };
    const auto evaluate = [&](const std::string& expression, bool& result) {
        std::int64_t value = 0;
        if (!CExpression(expression, macros).Evaluate(value)) {
            error = "line " + std::to_string(number) + ": cannot evaluate \"" + expression + "\"";
            return false;
        }
        result = value != 0;
        return true;
    };
    while (std::getline(lines, line)) {
        ++number;
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty())
            continue;
        if (trimmed[0] != '#') {
            if (active())
                body += line + "\n";
            continue;
        }
        const std::string directive = Trimmed(trimmed.substr(1));
        // Splitting at a parenthesis as well lets "#if(KEY & 1)" give the word "if" and the rest
        // "(KEY & 1)".
        const std::size_t split = directive.find_first_of(" \t(");
        const std::string word = directive.substr(0, split);
        const std::string rest = split == std::string::npos ? std::string() : Trimmed(directive.substr(split));
        bool result = false;
        if (word == "if") {
            const bool outer = active();
            // Conditions inside skipped code are not evaluated, so they cannot fail there; the
            // record is still pushed to pair with its #endif.
            if (outer && !evaluate(rest, result))
                return false;
            branches.push_back({outer, outer && result, outer && result});
        } else if (word == "elif" || word == "else") {
            if (branches.empty()) {
                error = "line " + std::to_string(number) + ": #" + word + " without #if";
                return false;
            }
            SBranch& branch = branches.back();
            // An #elif is evaluated only if it could still be chosen. With KEY 2, "#if KEY == 1"
            // fails, "#elif KEY == 2" is taken, and a following #else stays inactive because taken
            // is set.
            if (word == "elif" && branch.outerActive && !branch.taken && !evaluate(rest, result))
                return false;
            branch.active = branch.outerActive && !branch.taken && (word == "else" || result);
            branch.taken = branch.taken || branch.active;
        } else if (word == "endif") {
            if (branches.empty()) {
                error = "line " + std::to_string(number) + ": #endif without #if";
                return false;
            }
            branches.pop_back();
        } else if (active()) {
            // A macro of the key's bits is kept for the conditions below; the
            // program needs it no more once they are gone, but defines that
            // the code itself uses stay with it.
            if (word == "define") {
                // A parenthesis before the first blank means a macro with parameters, which is not
                // recorded: F(x) is passed over, while A (KEY & 1) is stored under A.
                const std::size_t nameEnd = rest.find_first_of(" \t");
                if (nameEnd != std::string::npos && rest.find('(') > nameEnd)
                    macros[rest.substr(0, nameEnd)] = Trimmed(rest.substr(nameEnd));
            }
            body += line + "\n";
        }
    }
    if (!branches.empty()) {
        error = "#if without #endif";
        return false;
    }
    // There is no #line here, unlike in MakeVariantSource: with lines removed, the numbers could
    // not match the template anyway.
    out = "#version 450 core\n#define KEY " + std::to_string(key) + "\n" + body;
    return true;
}

} // namespace slkpack
