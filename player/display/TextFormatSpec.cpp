#include "player/display/TextFormatSpec.h"

#include <tuple>
#include <utility>

namespace player::display {

namespace {

// The members in two groups, so that one fold serves every operation.
template <class Spec>
auto characterMembers(Spec& s)
{
    return std::tie(s.font, s.size, s.color, s.bold, s.italic, s.underline, s.url, s.target, s.kerning,
                    s.letterSpacing);
}

template <class Spec>
auto paragraphMembers(Spec& s)
{
    return std::tie(s.align, s.leftMargin, s.rightMargin, s.indent, s.leading, s.blockIndent, s.bullet,
                    s.tabStops);
}

// Pairs up the same member of two tuples.
template <class TA, class TB, class F, std::size_t... I>
void pairwise(TA&& a, TB&& b, F&& f, std::index_sequence<I...>)
{
    (f(std::get<I>(a), std::get<I>(b)), ...);
}

template <class A, class B, class F>
void eachPair(A& a, B& b, F&& f)
{
    auto ca = characterMembers(a);
    auto cb = characterMembers(b);
    pairwise(ca, cb, f, std::make_index_sequence<std::tuple_size_v<decltype(ca)>>{});
    auto pa = paragraphMembers(a);
    auto pb = paragraphMembers(b);
    pairwise(pa, pb, f, std::make_index_sequence<std::tuple_size_v<decltype(pa)>>{});
}

}  // namespace

TextFormatSpec TextFormatSpec::defaults()
{
    TextFormatSpec s;
    s.font = "Times New Roman";
    s.size = 12;
    s.color = 0;
    s.bold = s.italic = s.underline = false;
    s.url = "";
    s.target = "";
    s.align = "left";
    s.leftMargin = s.rightMargin = s.indent = s.leading = s.blockIndent = 0;
    s.bullet = false;
    s.tabStops = std::vector<double>{};
    s.kerning = false;
    s.letterSpacing = 0;
    return s;
}

void TextFormatSpec::apply(const TextFormatSpec& other)
{
    eachPair(*this, other, [](auto& mine, const auto& theirs) {
        if (theirs)
            mine = theirs;
    });
}

void TextFormatSpec::intersect(const TextFormatSpec& other)
{
    eachPair(*this, other, [](auto& mine, const auto& theirs) {
        if (mine != theirs)
            mine.reset();
    });
}

bool TextFormatSpec::hasParagraphSettings(const TextFormatSpec& other)
{
    bool any = false;
    std::apply([&](const auto&... m) { any = (static_cast<bool>(m) || ...); }, paragraphMembers(other));
    return any;
}

TextFormatSpec TextFormatSpec::paragraphPart() const
{
    TextFormatSpec out;
    paragraphMembers(out) = paragraphMembers(*this);
    return out;
}

TextFormatSpec TextFormatSpec::characterPart() const
{
    TextFormatSpec out;
    characterMembers(out) = characterMembers(*this);
    return out;
}

}  // namespace player::display
