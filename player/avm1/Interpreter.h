#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "player/avm1/ActionReader.h"
#include "player/avm1/FunctionObject.h"
#include "player/avm1/Scope.h"
#include "player/avm1/Value.h"

namespace player::avm1 {

class Vm;
class ClipObject;
class SuperObject;

// The state of one running action block or function body.
struct Frame {
    CodeBuffer code;
    ConstantList constants;
    ScopeChain scope;
    Value thisValue;
    ClipObject* target = nullptr;          // timeline actions go here (SetTarget moves it)
    ClipObject* originalTarget = nullptr;  // where SetTarget("") returns
    // SetTarget named no clip: names are looked up on the root, while the
    // clip actions and GetProperty("") find no clip at all.
    bool targetLost = false;
    Object* locals = nullptr;              // DefineLocal stores here
    std::vector<Value> stack;
    // A function works on its caller's stack: what it leaves stays there,
    // but it cannot take what lies below where it began.
    std::size_t stackFloor = 0;
    std::vector<Value> registers;
    FunctionObject* callee = nullptr;
    Object* home = nullptr;  // prototype the running method was found on
    bool constructed = false;  // the function was called by `new`
    ScopeChain baseScope;    // the chain before any SetTarget
    Value returnValue;
};

// Executes the actions of a Frame. Handlers are generated from the one
// opcode table, so an action the table names always has exactly one handler.
class Interpreter {
public:
    enum class Flow { Continue, Return, End };

    Interpreter(Vm& vm, Frame& frame);
    // Runs the actions from begin until control leaves [begin, end).
    Flow run(std::size_t begin, std::size_t end);

    std::size_t pc() const { return pc_; }

private:
#define ACTION(code, name, version, operands) Flow op##name(const Instruction& ins);
#include "player/avm1/Opcodes.def"
#undef ACTION

    using Handler = Flow (Interpreter::*)(const Instruction&);
    static const Handler* handlers();

    Value pop();
    void push(Value v);
    Value& top();
    // The values this frame may pop.
    std::size_t stackDepth() const { return f_.stack.size() - f_.stackFloor; }
    // Moves the next action past the `count` actions that follow.
    void skipActions(std::size_t count);
    std::size_t popCount();
    std::vector<Value> popArgs();
    std::pair<double, double> popNumbers();
    Value pushResult(bool b);
    // Where the path part of a variable's name leads.
    Object* variablePath(std::string_view path);
    Value getVariable(const std::string& name);
    void setVariable(const std::string& name, const Value& value);
    // viaWith: set when a with block's object holds the name.
    Object* findVariableHolder(const std::string& name, bool* viaWith = nullptr);
    void defineFunction(const Instruction& ins, bool function2);
    void defineLocal(const std::string& name, const Value& value);
    // The running code is the body of a DefineFunction2 function.
    bool inFunction2() const;
    // Delete2: a variable of the scope chain, or a member named by a path.
    bool deleteVariable(const std::string& name);
    void gotoLabelOrFrame(const Value& frame, bool play, int bias);
    void getUrl(const std::string& url, const std::string& target, int method);
    void retarget(ClipObject* clip, bool lost = false);
    void setTargetPath(const std::string& path);
    // The clip that timeline actions and GetProperty("") act on.
    ClipObject* actionTarget() const { return f_.targetLost ? nullptr : f_.target; }
    Value callSuperConstructor(SuperObject* super, std::span<const Value> args);

    Vm& vm_;
    Frame& f_;
    ActionReader reader_;
    std::size_t pc_ = 0;
    std::size_t next_ = 0;
};

}  // namespace player::avm1
