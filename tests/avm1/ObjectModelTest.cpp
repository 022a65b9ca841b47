#include <gtest/gtest.h>

#include "Avm1TestSupport.h"
#include "player/avm1/builtins/Builtins.h"

using namespace avm1test;
using namespace player::avm1;

namespace {

// Native helpers for getter/setter/watch tests.
Value getter(Vm& vm, const Value& self, std::span<const Value>)
{
    return Value("got " + vm.toString(vm.getMember(self, "_hidden")));
}

Value setter(Vm& vm, const Value& self, std::span<const Value> args)
{
    vm.setMember(self, "_hidden", Value("set " + vm.toString(arg(args, 0))));
    return Value();
}

Value doubler(Vm& vm, const Value&, std::span<const Value> args)
{
    // watch callback: (name, old, new, userData)
    return Value(vm.toNumber(arg(args, 2)) * 2 + vm.toNumber(arg(args, 3)));
}

}  // namespace

TEST(ObjectModel, PrototypeChainAndOwnProperties)
{
    FakeHost host;
    Vm& vm = host.start(8);
    Object* base = vm.newObject();
    base->put("shared", Value(1));
    Object* derived = vm.heap().make<Object>(base);
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(derived), "shared")), 1);
    vm.setMember(Value(derived), "shared", Value(2));  // shadows, base untouched
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(base), "shared")), 1);
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(derived), "shared")), 2);
    vm.setMember(Value(derived), "__proto__", Value::null());
    EXPECT_TRUE(vm.getMember(Value(derived), "toString").isUndefined());
    // A prototype loop must not hang lookups.
    base->setProto(derived);
    derived->setProto(base);
    EXPECT_TRUE(vm.getMember(Value(derived), "missing").isUndefined());
}

TEST(ObjectModel, SetPropFlagsHideProtectAndGateByVersion)
{
    FakeHost host;
    Vm& vm = host.start(6);
    Object* o = vm.newObject();
    o->put("a", Value(1));
    o->put("b", Value(2));
    o->put("c", Value(3));
    Value set = vm.getMember(Value(vm.global()), "ASSetPropFlags");
    Value args1[] = {Value(o), Value("a,b"), Value(double(PropFlag::DontEnum | PropFlag::ReadOnly)), Value(0)};
    vm.call(set, Value(), args1);
    EXPECT_EQ(vm.enumerate(o), std::vector<std::string>{"c"});
    vm.setMember(Value(o), "a", Value(10));
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(o), "a")), 1);
    // Clearing the read-only bit makes it writable again.
    Value args2[] = {Value(o), Value("a"), Value(0), Value(double(PropFlag::ReadOnly))};
    vm.call(set, Value(), args2);
    vm.setMember(Value(o), "a", Value(10));
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(o), "a")), 10);
    // A property marked for version 7 does not exist for this version-6 movie.
    Value args3[] = {Value(o), Value::null(), Value(double(PropFlag::Version7)), Value(0)};
    vm.call(set, Value(), args3);
    EXPECT_TRUE(vm.getMember(Value(o), "c").isUndefined());
    // ... though for..in still lists its name.
    EXPECT_EQ(vm.enumerate(o), std::vector<std::string>{"c"});
    // DontDelete.
    Object* p = vm.newObject();
    p->put("keep", Value(1), PropFlag::DontDelete);
    EXPECT_FALSE(vm.deleteMember(p, "keep"));
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(p), "keep")), 1);
}

TEST(ObjectModel, AddPropertyAccessorsAreInheritedAndWatchRewritesStores)
{
    FakeHost host;
    Vm& vm = host.start(7);
    Object* proto = vm.newObject();
    Value add = vm.getMember(Value(proto), "addProperty");
    Value args[] = {Value("v"), Value(static_cast<Object*>(vm.newNative(getter))),
                    Value(static_cast<Object*>(vm.newNative(setter)))};
    EXPECT_TRUE(vm.call(add, Value(proto), args).asBool());
    Object* instance = vm.heap().make<Object>(proto);
    vm.setMember(Value(instance), "v", Value("x"));
    EXPECT_EQ(vm.toString(vm.getMember(Value(instance), "v")), "got set x");
    EXPECT_FALSE(instance->findOwn("v"));  // the setter stored _hidden, not v

    Object* w = vm.newObject();
    Value watchArgs[] = {Value("n"), Value(static_cast<Object*>(vm.newNative(doubler))), Value(1)};
    EXPECT_TRUE(vm.callMethod(Value(w), "watch", watchArgs).asBool());
    vm.setMember(Value(w), "n", Value(5));
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(w), "n")), 11);
    Value unwatchArgs[] = {Value("n")};
    vm.callMethod(Value(w), "unwatch", unwatchArgs);
    vm.setMember(Value(w), "n", Value(5));
    EXPECT_EQ(vm.toNumber(vm.getMember(Value(w), "n")), 5);
}

TEST(ObjectModel, ArrayLengthFollowsStoresAndTruncates)
{
    FakeHost host;
    Vm& vm = host.start(7);
    ArrayObject* a = vm.newArray();
    vm.setMember(Value(a), "4", Value("e"));
    EXPECT_EQ(a->length, 5u);
    vm.setMember(Value(a), "length", Value(2));
    EXPECT_TRUE(vm.getMember(Value(a), "4").isUndefined());
    vm.setMember(Value(a), "04", Value("not an index"));
    EXPECT_EQ(a->length, 2u);
}

TEST(ObjectModel, CollectionFreesOnlyUnreachableObjects)
{
    FakeHost host;
    Vm& vm = host.start(7);
    auto roots = host.clipObjects();
    vm.collectGarbage(roots);
    std::size_t baseline = vm.heap().objectCount();
    auto code = assemble(R"(
Push "kept", 0, "Object"
NewObject
SetVariable
Push 0, "Object"
NewObject
Pop
Push 0, "Array"
NewObject
Pop
)");
    host.vm().runActions(code, host.root().object);
    EXPECT_GT(vm.heap().objectCount(), baseline + 2);
    vm.collectGarbage(roots);
    EXPECT_EQ(vm.heap().objectCount(), baseline + 1);
    EXPECT_TRUE(vm.getMember(Value(static_cast<Object*>(host.root().object)), "kept").isObject());
}

TEST(ObjectModel, ForInVisitsFarthestPrototypeFirstAndNewestFirstWithin)
{
    FakeHost host;
    Vm& vm = host.start(7);
    Object* base = vm.newObject();
    base->put("b1", Value(1));
    base->put("b2", Value(2));
    base->put("shadowed", Value(3));
    Object* derived = vm.heap().make<Object>(base);
    derived->put("d1", Value(4));
    derived->put("shadowed", Value(5));
    derived->put("d2", Value(6));
    // A shadowed name is visited once, where the nearest object holds it.
    EXPECT_EQ(vm.enumerate(derived), (std::vector<std::string>{"b2", "b1", "d2", "shadowed", "d1"}));
}
