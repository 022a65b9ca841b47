#include <algorithm>
#include <cstdint>

#include "player/avm1/Vm.h"
#include "player/avm1/builtins/Builtins.h"
#include "player/avm1/builtins/XmlText.h"

namespace player::avm1 {

namespace {

constexpr int kElement = 1;
constexpr int kText = 3;

// The tree behind an XMLNode (or XML document) object. Links point at the
// script objects so scripts see the same node every time.
struct XmlNode : NativeData {
    int type = kElement;
    Value name = Value::null();
    Value value = Value::null();
    Object* parent = nullptr;
    std::vector<Object*> children;
    Object* attributes = nullptr;
    // childNodes: one array per node, rebuilt when the tree changes (what a
    // script stores in it meanwhile stays until then).
    ArrayObject* childArray = nullptr;
    // A document's `loaded`: kept here, so the document never owns it.
    Value loaded;

    void trace(Marker& marker) override
    {
        marker.mark(parent);
        for (Object* c : children) marker.mark(c);
        marker.mark(attributes);
        marker.mark(childArray);
        marker.mark(loaded);
    }
};

XmlNode* nodeOf(Object* o)
{
    return o ? dynamic_cast<XmlNode*>(o->nativeState.get()) : nullptr;
}

XmlNode* nodeOf(const Value& v)
{
    return nodeOf(v.asObject());
}

XmlNode& attach(Vm& vm, Object* o, int type)
{
    auto node = std::make_unique<XmlNode>();
    node->type = type;
    node->attributes = vm.newObject();
    XmlNode& ref = *node;
    o->nativeState = std::move(node);
    return ref;
}

Object* nodeProto(Vm& vm)
{
    return vm.getMember(vm.getMember(Value(vm.global()), "XMLNode"), "prototype").asObject();
}

Object* makeNode(Vm& vm, Object* proto, int type, const std::string& text)
{
    Object* o = vm.heap().make<Object>(proto);
    XmlNode& n = attach(vm, o, type);
    (type == kText ? n.value : n.name) = Value(text);
    return o;
}

void syncChildArray(Vm& vm, XmlNode& n)
{
    if (!n.childArray) return;
    vm.arraySetLength(n.childArray, 0);
    for (Object* c : n.children) vm.arrayPush(n.childArray, Value(c));
}

void detach(Vm& vm, Object* child)
{
    XmlNode* c = nodeOf(child);
    if (!c || !c->parent) return;
    if (XmlNode* p = nodeOf(c->parent)) {
        std::erase(p->children, child);
        syncChildArray(vm, *p);
    }
    c->parent = nullptr;
}

// True when candidate is node itself or one of its ancestors: adopting it
// would make a cycle.
bool isAncestor(Object* candidate, Object* node)
{
    int depth = 0;
    for (Object* p = node; p && depth < 100000; ++depth) {
        if (p == candidate) return true;
        XmlNode* n = nodeOf(p);
        p = n ? n->parent : nullptr;
    }
    return false;
}

void insertChild(Vm& vm, Object* parent, Object* child, std::size_t at)
{
    if (isAncestor(child, parent)) return;
    detach(vm, child);
    XmlNode* p = nodeOf(parent);
    p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(std::min(at, p->children.size())), child);
    nodeOf(child)->parent = parent;
    syncChildArray(vm, *p);
}

// ---- serialising ----

std::vector<std::string> attributeOrder(Vm& vm, Object* attributes)
{
    // Parsing stores attributes last to first, so for..in (newest first)
    // gives the order the document had.
    return vm.enumerate(attributes);
}

void serialise(Vm& vm, Object* o, std::string& out, int depth)
{
    XmlNode* n = nodeOf(o);
    if (!n || depth > 10000) return;
    if (n->type == kText) {
        out += xml::escape(vm.toString(n->value));
        return;
    }
    bool named = !n->name.isNullish();
    if (named) {
        out += '<' + vm.toString(n->name);
        if (n->attributes) {
            Value attrs(n->attributes);
            for (const std::string& a : attributeOrder(vm, n->attributes))
                out += ' ' + a + "=\"" + xml::escape(vm.toString(vm.getMember(attrs, a))) + '"';
        }
        if (n->children.empty()) {
            out += " />";
            return;
        }
        out += '>';
    }
    for (Object* c : n->children) serialise(vm, c, out, depth + 1);
    if (named) out += "</" + vm.toString(n->name) + '>';
}

// ---- XMLNode ----

Value nodeCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    int type = vm.toInt32(arg(args, 0));
    XmlNode& n = attach(vm, o, type == kText ? kText : kElement);
    if (args.size() > 1 && !args[1].isNullish()) (n.type == kText ? n.value : n.name) = Value(vm.toString(args[1]));
    return Value();
}

Value orNull(Object* o)
{
    return o ? Value(o) : Value::null();
}

Value getNodeType(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    return n ? Value(n->type) : Value();
}

Value getNodeName(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    return n ? n->name : Value();
}

Value setNodeName(Vm& vm, const Value& self, std::span<const Value> args)
{
    // undefined is ignored; null clears.
    XmlNode* n = nodeOf(self);
    if (n && !arg(args, 0).isUndefined()) n->name = args[0].isNull() ? Value::null() : Value(vm.toString(args[0]));
    return Value();
}

Value getNodeValue(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    return n ? n->value : Value();
}

Value setNodeValue(Vm& vm, const Value& self, std::span<const Value> args)
{
    XmlNode* n = nodeOf(self);
    if (n && !arg(args, 0).isUndefined()) n->value = args[0].isNull() ? Value::null() : Value(vm.toString(args[0]));
    return Value();
}

Value getAttributes(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    return n ? orNull(n->attributes) : Value();
}

Value setAttributes(Vm&, const Value& self, std::span<const Value> args)
{
    XmlNode* n = nodeOf(self);
    if (n && arg(args, 0).isObject()) n->attributes = args[0].asObject();
    return Value();
}

Value getParentNode(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    return n ? orNull(n->parent) : Value();
}

Value getChildNodes(Vm& vm, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    if (!n) return Value();
    if (!n->childArray) {
        n->childArray = vm.newArray();
        syncChildArray(vm, *n);
    }
    return Value(static_cast<Object*>(n->childArray));
}

Value getFirstChild(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    if (!n) return Value();
    return n->children.empty() ? Value::null() : Value(n->children.front());
}

Value getLastChild(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    if (!n) return Value();
    return n->children.empty() ? Value::null() : Value(n->children.back());
}

Value sibling(const Value& self, int step)
{
    XmlNode* n = nodeOf(self);
    if (!n) return Value();
    XmlNode* p = nodeOf(n->parent);
    if (!p) return Value::null();
    auto it = std::find(p->children.begin(), p->children.end(), self.asObject());
    if (it == p->children.end()) return Value::null();
    std::ptrdiff_t i = (it - p->children.begin()) + step;
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(p->children.size())) return Value::null();
    return Value(p->children[static_cast<std::size_t>(i)]);
}

Value getNextSibling(Vm&, const Value& self, std::span<const Value>)
{
    return sibling(self, 1);
}

Value getPreviousSibling(Vm&, const Value& self, std::span<const Value>)
{
    return sibling(self, -1);
}

// "prefix:local" names; both parts are empty or null for text nodes.
Value namePart(Vm& vm, const Value& self, bool wantPrefix)
{
    XmlNode* n = nodeOf(self);
    if (!n) return Value();
    if (n->name.isNullish()) return Value::null();
    std::string name = vm.toString(n->name);
    std::size_t colon = name.find(':');
    if (colon == std::string::npos) return Value(wantPrefix ? std::string() : name);
    return Value(wantPrefix ? name.substr(0, colon) : name.substr(colon + 1));
}

Value getLocalName(Vm& vm, const Value& self, std::span<const Value>)
{
    return namePart(vm, self, false);
}

Value getPrefix(Vm& vm, const Value& self, std::span<const Value>)
{
    return namePart(vm, self, true);
}

// The namespace a prefix is bound to by xmlns attributes on this node or
// its ancestors.
Value namespaceFor(Vm& vm, const Value& self, const std::string& prefix)
{
    std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    int depth = 0;
    for (Object* o = self.asObject(); o && depth < 100000; ++depth) {
        XmlNode* n = nodeOf(o);
        if (!n) break;
        if (n->attributes && vm.hasMember(n->attributes, attr)) return vm.getMember(Value(n->attributes), attr);
        o = n->parent;
    }
    return Value::null();
}

Value getNamespaceURI(Vm& vm, const Value& self, std::span<const Value>)
{
    Value prefix = namePart(vm, self, true);
    if (!prefix.isString()) return prefix;
    return namespaceFor(vm, self, prefix.asString());
}

Value getNamespaceForPrefix(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!nodeOf(self) || args.empty()) return Value();
    return namespaceFor(vm, self, vm.toString(args[0]));
}

Value getPrefixForNamespace(Vm& vm, const Value& self, std::span<const Value> args)
{
    if (!nodeOf(self) || args.empty()) return Value();
    std::string uri = vm.toString(args[0]);
    int depth = 0;
    for (Object* o = self.asObject(); o && depth < 100000; ++depth) {
        XmlNode* n = nodeOf(o);
        if (!n) break;
        if (n->attributes) {
            Value attrs(n->attributes);
            for (const std::string& a : attributeOrder(vm, n->attributes)) {
                if (a.rfind("xmlns", 0) != 0 || vm.toString(vm.getMember(attrs, a)) != uri) continue;
                if (a == "xmlns") return Value("");
                if (a.size() > 6 && a[5] == ':') return Value(a.substr(6));
            }
        }
        o = n->parent;
    }
    return Value::null();
}

Value appendChild(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* parent = self.asObject();
    Object* child = arg(args, 0).asObject();
    if (nodeOf(parent) && nodeOf(child)) insertChild(vm, parent, child, nodeOf(parent)->children.size());
    return Value();
}

Value insertBefore(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* parent = self.asObject();
    Object* child = arg(args, 0).asObject();
    Object* before = arg(args, 1).asObject();
    XmlNode* p = nodeOf(parent);
    if (!p || !nodeOf(child) || !nodeOf(before) || child == before) return Value();
    auto it = std::find(p->children.begin(), p->children.end(), before);
    if (it == p->children.end()) return Value();
    // A node that is already a child stays where it is.
    if (std::find(p->children.begin(), p->children.end(), child) != p->children.end()) return Value();
    insertChild(vm, parent, child, static_cast<std::size_t>(it - p->children.begin()));
    return Value();
}

Value removeNode(Vm& vm, const Value& self, std::span<const Value>)
{
    detach(vm, self.asObject());
    return Value();
}

Value hasChildNodes(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* n = nodeOf(self);
    return n ? Value(!n->children.empty()) : Value();
}

Object* clone(Vm& vm, Object* o, bool deep, int depth)
{
    XmlNode* n = nodeOf(o);
    Object* copy = vm.heap().make<Object>(o->proto());
    XmlNode& c = attach(vm, copy, n->type);
    c.name = n->name;
    c.value = n->value;
    if (n->attributes) {
        Value from(n->attributes);
        std::vector<std::string> names = attributeOrder(vm, n->attributes);
        for (auto a = names.rbegin(); a != names.rend(); ++a) c.attributes->put(*a, vm.getMember(from, *a));
    }
    if (deep && depth < 10000)
        for (Object* child : n->children) insertChild(vm, copy, clone(vm, child, true, depth + 1), c.children.size());
    return copy;
}

Value cloneNode(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!nodeOf(o)) return Value();
    return Value(clone(vm, o, vm.toBoolean(arg(args, 0)), 0));
}

Value nodeToString(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (!nodeOf(o)) return Value("[object Object]");
    std::string out;
    serialise(vm, o, out, 0);
    return Value(out);
}

// ---- XML documents ----

// Builds the parsed tree under doc; returns the status code a script reads
// (0 when the text was well formed).
int parseInto(Vm& vm, Object* doc, const std::string& text)
{
    XmlNode* d = nodeOf(doc);
    for (Object* c : std::vector<Object*>(d->children)) detach(vm, c);
    Value docValue(doc);
    bool ignoreWhite = vm.toBoolean(vm.getMember(docValue, "ignoreWhite"));
    Object* proto = nodeProto(vm);
    Object* idMap = vm.version() >= 8 ? vm.getMember(docValue, "idMap").asObject() : nullptr;
    std::vector<Object*> open{doc};

    xml::Parser parser(text);
    xml::Event e;
    while (parser.next(e)) {
        Object* top = open.back();
        switch (e.kind) {
        case xml::Event::Declaration:
            vm.setMember(docValue, "xmlDecl", Value(e.name));
            break;
        case xml::Event::DocType:
            vm.setMember(docValue, "docTypeDecl", Value(e.name));
            break;
        case xml::Event::Text:
            if (ignoreWhite && e.name.find_first_not_of(" \t\r\n") == std::string::npos) break;
            insertChild(vm, top, makeNode(vm, proto, kText, e.name), nodeOf(top)->children.size());
            break;
        case xml::Event::Open: {
            Object* element = makeNode(vm, proto, kElement, e.name);
            XmlNode* n = nodeOf(element);
            for (auto a = e.attributes.rbegin(); a != e.attributes.rend(); ++a) {
                n->attributes->put(a->first, Value(a->second));
                if (idMap && a->first == "id") idMap->put(a->second, Value(element));
            }
            insertChild(vm, top, element, nodeOf(top)->children.size());
            if (!e.selfClosing) open.push_back(element);
            break;
        }
        case xml::Event::Close:
            if (open.size() == 1) return -10;
            if (vm.toString(nodeOf(top)->name) != e.name) return -9;
            open.pop_back();
            break;
        }
    }
    if (parser.status() != 0) return parser.status();
    return open.size() > 1 ? -9 : 0;
}

Value xmlCall(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!o || !vm.constructing()) return Value();
    attach(vm, o, kElement);
    if (vm.version() >= 8) o->put("idMap", Value(vm.newObject()), PropFlag::DontEnum);
    if (!args.empty() && !args[0].isNullish()) o->put("status", Value(parseInto(vm, o, vm.toString(args[0]))));
    return Value();
}

Value parseXML(Vm& vm, const Value& self, std::span<const Value> args)
{
    Object* o = self.asObject();
    if (!nodeOf(o) || args.empty()) return Value();
    vm.setMember(self, "status", Value(parseInto(vm, o, vm.toString(args[0]))));
    return Value();
}

Value createElement(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(makeNode(vm, nodeProto(vm), kElement, vm.toString(arg(args, 0))));
}

Value createTextNode(Vm& vm, const Value&, std::span<const Value> args)
{
    return Value(makeNode(vm, nodeProto(vm), kText, vm.toString(arg(args, 0))));
}

Value xmlToString(Vm& vm, const Value& self, std::span<const Value>)
{
    Object* o = self.asObject();
    if (!nodeOf(o)) return Value("[object Object]");
    std::string out;
    for (const char* part : {"xmlDecl", "docTypeDecl"}) {
        Value v = vm.getMember(self, part);
        if (!v.isNullish()) out += vm.toString(v);
    }
    serialise(vm, o, out, 0);
    return Value(out);
}

Value getLoaded(Vm&, const Value& self, std::span<const Value>)
{
    XmlNode* node = nodeOf(self.asObject());
    return node ? node->loaded : Value();
}

Value setLoaded(Vm&, const Value& self, std::span<const Value> args)
{
    if (XmlNode* node = nodeOf(self.asObject())) node->loaded = arg(args, 0);
    return Value();
}

// The default onData: parse what arrived, or report failure.
Value onData(Vm& vm, const Value& self, std::span<const Value> args)
{
    return finishLoad(vm, self, arg(args, 0), "parseXML");
}

}  // namespace

void installXml(Vm& vm)
{
    Object* nodeProtoObject = vm.newObject();
    FunctionObject* nodeCtor = vm.newClass(nodeCall, nullptr, nodeProtoObject);
    defineProperties(vm, nodeProtoObject,
        {
            {"appendChild", appendChild},
            {"insertBefore", insertBefore},
            {"removeNode", removeNode},
            {"cloneNode", cloneNode},
            {"hasChildNodes", hasChildNodes},
            {"toString", nodeToString},
            {"getNamespaceForPrefix", getNamespaceForPrefix},
            {"getPrefixForNamespace", getPrefixForNamespace},
        });
    defineAccessor(vm, nodeProtoObject, "nodeType", getNodeType, nullptr);
    defineAccessor(vm, nodeProtoObject, "nodeName", getNodeName, setNodeName);
    defineAccessor(vm, nodeProtoObject, "nodeValue", getNodeValue, setNodeValue);
    defineAccessor(vm, nodeProtoObject, "attributes", getAttributes, setAttributes);
    defineAccessor(vm, nodeProtoObject, "parentNode", getParentNode, nullptr);
    defineAccessor(vm, nodeProtoObject, "childNodes", getChildNodes, nullptr);
    defineAccessor(vm, nodeProtoObject, "firstChild", getFirstChild, nullptr);
    defineAccessor(vm, nodeProtoObject, "lastChild", getLastChild, nullptr);
    defineAccessor(vm, nodeProtoObject, "nextSibling", getNextSibling, nullptr);
    defineAccessor(vm, nodeProtoObject, "previousSibling", getPreviousSibling, nullptr);
    defineAccessor(vm, nodeProtoObject, "localName", getLocalName, nullptr);
    defineAccessor(vm, nodeProtoObject, "prefix", getPrefix, nullptr);
    defineAccessor(vm, nodeProtoObject, "namespaceURI", getNamespaceURI, nullptr);
    vm.global()->put("XMLNode", Value(static_cast<Object*>(nodeCtor)), PropFlag::DontEnum);

    Object* docProto = vm.heap().make<Object>(nodeProtoObject);
    FunctionObject* docCtor = vm.newClass(xmlCall, nullptr, docProto);
    defineProperties(vm, docProto,
        {
            {"createElement", createElement},
            {"createTextNode", createTextNode},
            {"parseXML", parseXML},
            {"toString", xmlToString},
            {"load", loadNative},
            {"sendAndLoad", sendAndLoadNative},
            {"send", sendNative},
            {"getBytesLoaded", bytesLoadedNative},
            {"getBytesTotal", bytesTotalNative},
            {"addRequestHeader", nothingNative},
            {"onData", onData},
            {"onLoad", nothingNative},
            {"contentType", nullptr, Value("application/x-www-form-urlencoded")},
            {"ignoreWhite", nullptr, Value(false)},
            {"status", nullptr, Value(0)},
        });
    defineAccessor(vm, docProto, "loaded", getLoaded, setLoaded);
    vm.global()->put("XML", Value(static_cast<Object*>(docCtor)), PropFlag::DontEnum);
}

}  // namespace player::avm1
