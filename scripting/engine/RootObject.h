#pragma once

#include "scripting/engine/OvraJavascriptEngine.h"

#include <atomic>

namespace ovra
{

/** The global scope of a script: its properties are the script's global names (built-in functions and
    classes, registered objects, `var`s of the top level). It owns the per-engine tables of namespaces,
    callbacks, registers and constants (`OvraSpecialData`) and the deadline of the execution-time limit.
    Used only on the thread that currently runs the engine. */
class OvraJavascriptEngine::RootObject : public juce::DynamicObject,
                                         public OvraJavascriptEngine::CyclicReferenceCheckBase
{
public:
    RootObject (OvraJavascriptEngine* engine, Owner* owner);
    ~RootObject() override;

    struct CodeLocation;
    struct Error;
    struct ScriptTokenIterator;
    struct ScriptParser;
    struct Scope;
    struct LoopState;

    struct Statement;
    struct Expression;
    struct BlockStatement;
    struct LockStatement;
    struct IfStatement;
    struct SwitchStatement;
    struct CaseStatement;
    struct LoopStatement;
    struct ReturnStatement;
    struct BreakStatement;
    struct ContinueStatement;
    struct VarStatement;
    struct GlobalVarStatement;
    struct ConstVarStatement;
    struct RegisterVarStatement;
    struct LocalVarStatement;
    struct CallbackLocalStatement;

    struct LiteralValue;
    struct ApiConstant;
    struct UnqualifiedName;
    struct ConstReference;
    struct RegisterName;
    struct GlobalReference;
    struct LocalReference;
    struct CallbackLocalReference;
    struct CallbackParameterReference;
    struct DotOperator;
    struct ArraySubscript;
    struct Assignment;
    struct SelfAssignment;
    struct PostAssignment;
    struct FunctionCall;
    struct ObjectDeclaration;
    struct ArrayDeclaration;
    struct ApiCall;
    struct IsDefinedTest;
    struct ConditionalOp;
    struct BinaryOperatorBase;
    struct BinaryOperator;

    struct RegisterStorage;
    struct JavascriptNamespace;
    struct OvraSpecialData;
    struct Callback;
    struct FunctionObject;
    struct InlineFunction;

    struct ObjectClass;
    struct ArrayClass;
    struct StringClass;
    struct MathClass;
    struct JSONClass;
    struct IntegerClass;

    enum ResultCode
    {
        ok = 0,
        returnWasHit,
        breakWasHit,
        continueWasHit
    };

    /** Compiles and runs a whole script in a top-level scope. */
    void execute (const juce::String& code, bool allowConstDeclarations);

    /** Parses one expression and returns its value in a top-level scope. */
    juce::var evaluate (const juce::String& code);

    void prepareCycleCheck() override {}
    bool checkReferences (CycleCheckData& data, const juce::Identifier& name) override;

    /** Raises the "stopped" error once the deadline has passed; called at loop back-edges and calls. */
    void checkTimeout (const CodeLocation& location)
    {
        if ((++checkCounter & 63) == 0)
            checkTimeoutNow (location);
    }

    void checkTimeoutNow (const CodeLocation& location);

    /** Guards script recursion depth so scripts cannot exhaust the native stack. */
    struct CallDepthGuard
    {
        CallDepthGuard (RootObject& r, const CodeLocation& location);
        ~CallDepthGuard() { --root.callDepth; }
        RootObject& root;
    };

    static constexpr int maxCallDepth = 200;

    /** Deadline of the execution-time limit in ms of the running thread's processor time; 0 means
        stopped. Atomic, because stop() may come from another thread than the one running the script. */
    std::atomic<juce::int64> timeout { 0 };
    juce::ReferenceCountedObjectPtr<OvraSpecialData> specialData;
    bool callStackEnabled = false;
    bool cycleReferenceCheckEnabled = false;

    OvraJavascriptEngine* engine = nullptr;
    Owner* owner = nullptr;
    int callDepth = 0;
    juce::uint32 checkCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootObject)
};

} // namespace ovra
