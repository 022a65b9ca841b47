#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace player::avm1::xml {

// Text as it goes between tags or into an attribute: & < > " ' as entities.
std::string escape(std::string_view text);
// The five named entities and numeric ones (&#65; &#x41;) back to text;
// any other entity stays as written.
std::string unescape(std::string_view text);

// One step of a document: markup or the text between it.
struct Event {
    enum Kind { Declaration, DocType, Text, Open, Close } kind = Text;
    // Element name, the decoded text, or the whole declaration.
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool selfClosing = false;
};

// Reads a document piece by piece. It never reads past the text; on bad
// markup next() stops and status() tells why, with the codes scripts see
// in XML.status (-2 CDATA, -3 declaration, -4 DOCTYPE, -5 comment, -6
// element, -8 attribute value not terminated).
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}
    bool next(Event& out);
    int status() const { return status_; }

private:
    bool fail(int code);
    bool element(Event& out);
    std::string_view text_;
    std::size_t pos_ = 0;
    int status_ = 0;
};

}  // namespace player::avm1::xml
