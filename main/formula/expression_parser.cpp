/*
 * Reads formula text from left to right, checks its syntax and, when given a postfix list, writes
 * operands and operators in the order a stack evaluation needs. read_formula cleans the text,
 * splits it at '=' and hands the right side to read_expression, whose flags tell what may come
 * next. Calls go to read_call, which recurses into read_expression for each argument, on the same
 * operator stack. The first fault ends the reading and is returned as a value, leaving the list
 * and the stack partly filled.
 */
#include "formula/expression_parser.h"

#include <charconv>

namespace tessary::formula_parser {
namespace {

const char* const text_unexpected_end = "\nUnexpected end of expression!\n";
const char* const text_division_by_zero = "DIV_BY_ZERO";
const char* const text_operator_expected = "\nOperator expected!\n";
const char* const text_operand_expected = "\nOperand expected!\n";
const char* const text_bad_number = "\nVariables must begin with a letter!\n";
const char* const text_token_too_long = "TOO_BIG_TOKEN";
const char* const text_no_equals = "\nEqual expected - not a function!\n";
const char* const text_nested_too_deeply = "\nExpression nested too deeply!\n";
const char* const text_too_long = "\nExpression too long!\n";
const char* const text_too_many_variables = "\nToo many variables!\n";

// The comma does not end a token: read_call cuts argument lists at their commas before
// read_expression sees the pieces.
bool ends_token(char c)
{
    switch (c) {
    case '%':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '^':
        return true;
    default:
        return false;
    }
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int precedence(char op)
{
    switch (op) {
    case '+':
    case '-':
        return 0;
    case '*':
    case '/':
    case '%':
        return 1;
    case '^':
        return 2;
    default:
        return 3;
    }
}

// Names are counted in characters of UTF-8 (Greek names are two bytes a
// letter); stray bytes count as characters of their own, and a cap on bytes
// keeps runs of continuation bytes from slipping through.
bool name_too_long(std::string_view name)
{
    // A UTF-8 character takes at most four bytes, so a well-formed name within the character limit
    // never fails here.
    if (name.size() > 4 * static_cast<size_t>(max_token_characters))
        return true;
    int characters = 0;
    for (const char c : name) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u)
            ++characters;
    }
    return characters > max_token_characters;
}

ExpressionError fail(int code, std::string text = {})
{
    return ExpressionError(code, std::move(text));
}

} // namespace

// Blanks also vanish inside names and numbers: 'a b' becomes 'ab' and '1 2' becomes 12.
std::string remove_blanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t')
            out.push_back(c);
    }
    return out;
}

// The added zero makes a leading sign an ordinary binary operator: 'y=-2^2' becomes 'y=0-2^2',
// which is -4. A second sign gets none, so 'y=--x' becomes 'y=0--x' and read_expression rejects
// it. Text already normalised comes out unchanged.
std::string normalise(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    bool sign_is_unary = false;
    for (const char c : text) {
        if (sign_is_unary && (c == '+' || c == '-'))
            out.push_back('0');
        out.push_back(c);
        sign_is_unary = c == '=' || c == '(';
    }
    return out;
}

Parser::Parser(const FunctionTable* functions, VariableTable& variables, Mode mode, std::vector<PostfixItem>* postfix)
    : functions_(functions)
    , variables_(variables)
    , mode_(mode)
    , postfix_(postfix)
{
}

ExpressionError Parser::read_formula(std::string_view text, std::string& normalised, std::string& lhs)
{
    std::string stripped = remove_blanks(text);
    // Measured before normalise() adds its zeros, so the normalised text may exceed the limit a
    // little.
    if (stripped.size() > max_text_bytes)
        return fail(expression_code::text_too_long, text_too_long);

    // The count covers the left side too. It proves that each '(' has a partner, but not that both
    // stand on the same side of '='.
    int open = 0;
    for (const char c : stripped) {
        if (c == '(') {
            ++open;
        } else if (c == ')') {
            if (--open < 0)
                return fail(expression_code::unopened);
        }
    }
    if (open > 0)
        return fail(expression_code::unclosed);

    normalised = normalise(stripped);
    const size_t equals = normalised.find('=');
    if (equals == std::string::npos)
        return fail(expression_code::no_equals, text_no_equals);
    lhs = normalised.substr(0, equals);
    const std::string_view expression = std::string_view(normalised).substr(equals + 1);
    if (expression.find('=') != std::string_view::npos)
        return fail(expression_code::second_equals);
    return read_expression(expression, 0);
}

ExpressionError Parser::read_expression(std::string_view expression, int depth)
{
    bool operand_seen = false;
    bool operand_may_begin = true;
    bool open_may_follow = true;
    bool close_may_follow = false;
    // False only right after '/' or '%', to spot a literal zero divisor as in 'x/0'. An opening
    // parenthesis sets it again, so 'x/(0)' is left to evaluation.
    bool divisor_passed = true;
    // Starts from the nesting around this text, so parentheses inside an argument count toward the
    // same max_depth.
    int level = depth;
    // Operators of an enclosing expression stay below this mark. In '2+f(3*x)' the '+' must wait
    // there while the argument pushes and flushes its '*'.
    const size_t operator_base = operators_.size();

    // After an operator or '(' an operand must come, so '()' and '(x+)' are refused at the ')'.
    const auto reset = [&] {
        operand_may_begin = true;
        open_may_follow = true;
        close_may_follow = false;
        operand_seen = false;
    };
    // After an operand only an operator or ')' fits, so '(x)(y)' gives operator_expected.
    const auto after_operand = [&] {
        operand_seen = true;
        close_may_follow = true;
        operand_may_begin = false;
        open_may_follow = false;
        divisor_passed = true;
    };

    const size_t size = expression.size();
    size_t position = 0;
    while (position < size) {
        const char c = expression[position];
        switch (c) {
        case '+':
        case '-':
        case '*':
        case '^':
        case '/':
        case '%':
            // No sign is unary here, since normalise() has put a 0 before those that may be:
            // '2*-x' fails at the '-'.
            if (!operand_seen)
                return fail(expression_code::operand_expected, text_operand_expected);
            reset();
            divisor_passed = c != '/' && c != '%';
            push_operator(c, operator_base);
            ++position;
            continue;
        case '(':
            if (!open_may_follow)
                return fail(expression_code::operator_expected, text_operator_expected);
            if (++level > max_depth)
                return fail(expression_code::nested_too_deeply, text_nested_too_deeply);
            reset();
            divisor_passed = true;
            if (postfix_)
                operators_.push_back('(');
            ++position;
            continue;
        case ')':
            // The level test catches a ')' whose '(' lies left of the '=': '(y=x)' leaves 'x)' to
            // read, and its ')' arrives at level 0.
            if (!close_may_follow || level <= depth)
                return fail(expression_code::operand_expected, text_operand_expected);
            --level;
            after_operand();
            close_parenthesis(operator_base);
            ++position;
            continue;
        default:
            break;
        }

        const size_t start = position;
        while (position < size && !ends_token(expression[position]))
            ++position;
        const std::string_view token = expression.substr(start, position - start);

        if (is_digit(c)) {
            // The characters are tested before the position: '(x)2a' gives bad_number, '(x)2'
            // operator_expected. An exponent such as '1e5' is a bad number too.
            for (size_t i = 0; i < token.size(); ++i) {
                if (!is_digit(token[i]) && token[i] != '.')
                    return fail(expression_code::bad_number, text_bad_number);
                if (i + 1 > static_cast<size_t>(max_token_characters))
                    return fail(expression_code::token_too_long, text_token_too_long);
            }
            if (!operand_may_begin)
                return fail(expression_code::operator_expected, text_operator_expected);
            double value = 0.0;
            // The longest valid prefix: '1.2.3' reads as 1.2. Never the locale's mark.
            std::from_chars(token.data(), token.data() + token.size(), value);
            if (mode_ == Mode::check && !divisor_passed && value == 0.0)
                return fail(expression_code::division_by_zero, text_division_by_zero);
            after_operand();
            PostfixItem item;
            item.kind = PostfixItem::Kind::number;
            item.value = value;
            emit(item);
            continue;
        }

        if (name_too_long(token))
            return fail(expression_code::token_too_long, text_token_too_long);
        const int function = functions_ ? functions_->index_of(token) : -1;
        if (function >= 0) {
            // On success position is past the call's ')'. A fault inside the call is reported
            // ahead of a missing operator in front of it.
            ExpressionError error = read_call(expression, position, function, level);
            if (error.code() != 0)
                return error;
            if (!operand_may_begin)
                return fail(expression_code::operator_expected, text_operator_expected);
            after_operand();
            continue;
        }
        if (!operand_may_begin)
            return fail(expression_code::operator_expected, text_operator_expected);
        const int slot = variables_.add(token);
        if (slot < 0)
            return fail(expression_code::too_many_variables, text_too_many_variables);
        after_operand();
        PostfixItem item;
        item.kind = PostfixItem::Kind::variable;
        item.index = slot;
        emit(item);
    }

    // Empty text, a trailing operator as in 'y=x+' and an empty argument as in 'sin()' all end
    // here.
    if (!operand_seen)
        return fail(expression_code::unexpected_end, text_unexpected_end);
    flush_operators(operator_base);
    return {};
}

// Cuts and counts the arguments before reading any, so a wrong count is reported ahead of a fault
// inside one. Their postfix items precede the call's own item, and position moves only on success.
ExpressionError Parser::read_call(std::string_view expression, size_t& position, int function, int depth)
{
    const std::string& name = functions_->name(function);
    // The name must be followed by its own parenthesis: 'y=sin' and
    // 'y=(sin*(x))' are not calls.
    if (position >= expression.size() || expression[position] != '(')
        return fail(expression_code::unclosed, name);
    // The call's own parenthesis counts as a level, which also bounds the recursion between
    // read_call and read_expression.
    if (depth + 1 > max_depth)
        return fail(expression_code::nested_too_deeply, name);

    const size_t list_start = position + 1;
    size_t close = list_start;
    for (int open = 1; close < expression.size(); ++close) {
        if (expression[close] == '(') {
            ++open;
        } else if (expression[close] == ')' && --open == 0) {
            break;
        }
    }
    if (close >= expression.size())
        return fail(expression_code::unclosed, name);
    const std::string_view list = expression.substr(list_start, close - list_start);

    const int count = functions_->argument_count(function);
    std::vector<std::string_view> arguments;
    arguments.reserve(static_cast<size_t>(count));
    size_t argument_start = 0;
    int open = 0;
    size_t i = 0;
    for (; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '(') {
            ++open;
        } else if (c == ')') {
            --open;
        } else if (c == ',' && open == 0) {
            // This comma ends argument size()+1; if that is already the last one allowed, another
            // follows. With one parameter, 'f(x,y)' stops at its first comma.
            if (static_cast<int>(arguments.size()) + 1 == count)
                return fail(expression_code::too_many_arguments, name);
            arguments.push_back(list.substr(argument_start, i - argument_start));
            argument_start = i + 1;
        }
    }
    if (static_cast<int>(arguments.size()) + 1 < count)
        return fail(expression_code::too_few_arguments, name);
    arguments.push_back(list.substr(argument_start));

    for (const std::string_view argument : arguments) {
        // Each argument reads as the formula "e=" + argument, so a leading
        // sign is unary there too: 'test2(x,-1)' is test2(x,0-1).
        const std::string formula = normalise(std::string("e=").append(argument));
        const std::string_view expression_part = std::string_view(formula).substr(2);
        ExpressionError error;
        if (expression_part.find('=') != std::string_view::npos)
            error = fail(expression_code::second_equals);
        else
            error = read_expression(expression_part, depth + 1);
        // Each enclosing call puts its own name in place of the text, so 'sin(cos(1+))' reports
        // code 5 with 'sin'.
        if (error.code() != 0)
            return fail(error.code(), name);
    }

    PostfixItem item;
    item.kind = PostfixItem::Kind::call;
    item.index = function;
    item.argument_count = count;
    emit(item);
    position = close + 1;
    return {};
}

// Emits the waiting operators that bind at least as tightly as op, then lets op wait for its right
// operand. 'a-b*c' keeps the '-' back and yields a b c * -, while 'a*b-c' yields a b * c -.
void Parser::push_operator(char op, size_t base)
{
    if (!postfix_)
        return;
    // Equal precedence leaves first: all six operators are left-associative,
    // "^" included ('2^3^2' is 64).
    while (operators_.size() > base) {
        const char top = operators_.back();
        if (top == '(' || precedence(top) < precedence(op))
            break;
        PostfixItem item;
        item.kind = PostfixItem::Kind::binary;
        item.op = top;
        postfix_->push_back(item);
        operators_.pop_back();
    }
    operators_.push_back(op);
}

// Emits what waits inside the group and drops its '(', so the group acts as one operand: '(a+b)*c'
// yields a b + c *.
void Parser::close_parenthesis(size_t base)
{
    if (!postfix_)
        return;
    while (operators_.size() > base && operators_.back() != '(') {
        PostfixItem item;
        item.kind = PostfixItem::Kind::binary;
        item.op = operators_.back();
        postfix_->push_back(item);
        operators_.pop_back();
    }
    if (operators_.size() > base)
        operators_.pop_back();
}

// Brings the stack back to the height read_expression found, which an enclosing expression relies
// on for its own waiting operators.
void Parser::flush_operators(size_t base)
{
    if (!postfix_)
        return;
    while (operators_.size() > base) {
        if (operators_.back() != '(') {
            PostfixItem item;
            item.kind = PostfixItem::Kind::binary;
            item.op = operators_.back();
            postfix_->push_back(item);
        }
        operators_.pop_back();
    }
}

// Without a postfix list the text is still checked and the variables still collected.
void Parser::emit(const PostfixItem& item)
{
    if (postfix_)
        postfix_->push_back(item);
}

} // namespace tessary::formula_parser
