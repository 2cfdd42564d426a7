/*
 * Turns script text into trees of statements and expressions by recursive descent, one token
 * ahead. preprocessCode has to run first: it enters namespaces, inline functions, registers and
 * constants in the shared tables, and the parser then fills those entries and reports an error for
 * a namespace or inline function it can't find there. Statements are read by parseStatement, and
 * expressions fall from parseExpression through one method per operator level down to parseName,
 * which binds a name to its storage while parsing. What a name means depends on the current
 * namespace, inline function, callback and enclosing loops, so these are set around a body and put
 * back after it. compactTokens stands apart and prints the token stream back as short text.
 */
#include "scripting/engine/ScriptParser.h"
#include "vq_core/util/OutsideText.h"

namespace ovra
{

namespace Tok = ScriptTokens;

/** Bounds the recursion of the parser so deeply nested script text fails with an error instead of
    exhausting the native stack. */
struct Root::ScriptParser::NestingGuard
{
    // The counter goes up before the test, so exactly maxNestingDepth levels are accepted and the
    // next one throws.
    NestingGuard (ScriptParser& p) : parser (p)
    {
        if (++parser.nestingDepth > maxNestingDepth)
            parser.location.throwError ("Script nesting too deep (more than " + juce::String (maxNestingDepth) + " levels)");
    }

    ~NestingGuard() { --parser.nestingDepth; }

    ScriptParser& parser;
};

/** Counts the links of a flat chain (`a + b + c ...`, `a.b.c ...`, `f()()...`) against the same bound:
    each link is one more level of the tree that evaluation and destruction recurse through. */
struct Root::ScriptParser::ChainGuard
{
    // Remembers the depth because the number of links isn't known in advance; the destructor takes
    // them all back at once. In "a + b + c" two links are added, so c is parsed two levels deeper
    // than a, and the depth returns to its start when the chain ends.
    explicit ChainGuard (ScriptParser& p) : parser (p), depthAtStart (p.nestingDepth) {}
    ~ChainGuard() { parser.nestingDepth = depthAtStart; }

    void addLink()
    {
        if (++parser.nestingDepth > maxNestingDepth)
            parser.location.throwError ("Script nesting too deep (more than " + juce::String (maxNestingDepth) + " levels)");
    }

    ScriptParser& parser;
    const int depthAtStart;
};

Root::ScriptParser::ScriptParser (const juce::String& code, const juce::String& externalFile, OvraSpecialData* rootNamespace)
    : ScriptTokenIterator (code, externalFile), specialData (rootNamespace), currentNamespace (rootNamespace)
{
}

juce::Identifier Root::ScriptParser::parseIdentifier()
{
    juce::Identifier i;

    // The text has to be read before match, which moves on to the next token and replaces
    // currentValue. With another token the name stays null and match reports the error.
    if (currentType == Tok::identifier)
        i = currentValue.toString();

    match (Tok::identifier);
    return i;
}

// Peeks without consuming or failing, so the caller can decide what a missing name means. It takes
// the iterator, which lets the pre-scan use it as well as the parser.
static juce::Identifier currentIdentifierOrNull (const Root::ScriptTokenIterator& t)
{
    if (t.currentType != Tok::identifier)
        return {};

    return juce::Identifier (t.currentValue.toString());
}

//==============================================================================
// Statements

Root::BlockStatement* Root::ScriptParser::parseStatementList()
{
    std::unique_ptr<BlockStatement> b (new BlockStatement (location));

    // The closing brace is left for the caller, since the same loop also reads a whole script,
    // which ends at the end of the text instead.
    while (currentType != Tok::closeBrace && currentType != Tok::eof)
    {
        auto* s = parseStatement();

        // Locks are kept apart from the ordinary statements of the block, so their position among
        // those statements isn't recorded.
        if (auto* ls = dynamic_cast<LockStatement*> (s))
            b->lockStatements.add (ls);
        else
            b->statements.add (s);
    }

    return b.release();
}

Root::BlockStatement* Root::ScriptParser::parseBlock()
{
    match (Tok::openBrace);
    std::unique_ptr<BlockStatement> b (parseStatementList());
    match (Tok::closeBrace);
    return b.release();
}

void Root::ScriptParser::matchEndOfStatement()
{
    // The end of the text stands in for the semicolon, so the last statement of a script may go
    // without one.
    if (currentType != Tok::eof)
        match (Tok::semicolon);
}

Root::Statement* Root::ScriptParser::parseStatement()
{
    NestingGuard guard (*this);
    return parseStatementInner();
}

Root::Statement* Root::ScriptParser::parseStatementInner()
{
    // matchIf consumes the keyword, so the methods called here start behind it. The open brace is
    // only looked at, because parseBlock matches it itself.
    if (matchIf (Tok::include)) return parseInclude();
    if (matchIf (Tok::inline_)) return parseInlineFunction (currentNamespace);
    if (currentType == Tok::openBrace) return parseBlock();
    if (matchIf (Tok::const_)) return parseConstVar();
    if (matchIf (Tok::var)) return parseVar();
    if (matchIf (Tok::reg)) return parseRegisterVar();
    if (matchIf (Tok::global)) return parseGlobalVar();
    if (matchIf (Tok::local)) return parseLocalVar();
    if (matchIf (Tok::namespace_)) return parseNamespace();
    if (matchIf (Tok::if_)) return parseIf();
    if (matchIf (Tok::while_)) return parseDoOrWhile (false);
    if (matchIf (Tok::do_)) return parseDoOrWhile (true);
    if (matchIf (Tok::for_)) return parseFor();
    if (matchIf (Tok::return_)) return parseReturn();
    if (matchIf (Tok::switch_)) return parseSwitch();
    if (matchIf (Tok::break_)) return new BreakStatement (location);
    if (matchIf (Tok::continue_)) return new ContinueStatement (location);
    if (matchIf (Tok::function)) return parseFunction();

    // The module name is checked for its form and then dropped; the statement does nothing.
    if (matchIf (Tok::loadJITModule))
    {
        match (Tok::openParen);
        match (Tok::literal);
        match (Tok::closeParen);
        match (Tok::semicolon);
        return new Statement (location);
    }

    // Also takes the semicolons that other statements leave behind. Break, continue, "++i", a
    // const declaration and the end of a do loop don't match theirs, so it is read next as an
    // empty statement.
    if (matchIf (Tok::semicolon)) return new Statement (location);
    if (matchIf (Tok::plusplus)) return parsePreIncDec (Tok::plus);
    if (matchIf (Tok::minusminus)) return parsePreIncDec (Tok::minus);
    if (matchIf (Tok::readLock)) return parseLock (true);
    if (matchIf (Tok::writeLock)) return parseLock (false);

    // Only a factor is read here, so suffixes such as a call or a member access may follow the
    // closing bracket, but no binary operator.
    if (matchesAny (Tok::openParen, Tok::openBracket))
    {
        std::unique_ptr<Statement> s (parseFactor (nullptr));
        matchEndOfStatement();
        return s.release();
    }

    if (matchesAny (Tok::identifier, Tok::literal) || currentType == Tok::minus)
    {
        std::unique_ptr<Statement> s (parseExpression());
        matchEndOfStatement();
        return s.release();
    }

    location.throwError ("Found " + Tok::getTokenName (currentType) + " when expecting a statement");
}

Root::Statement* Root::ScriptParser::parseIf()
{
    std::unique_ptr<IfStatement> s (new IfStatement (location));
    match (Tok::openParen);
    s->condition.reset (parseExpression());
    match (Tok::closeParen);
    s->trueBranch.reset (parseStatement());
    // A missing else becomes an empty statement, so falseBranch is never null after parsing.
    s->falseBranch.reset (matchIf (Tok::else_) ? parseStatement() : new Statement (location));
    return s.release();
}

Root::Statement* Root::ScriptParser::parseReturn()
{
    // A bare return gets the same plain Expression node that the keyword undefined produces. It
    // needs its semicolon, because otherwise the next token would be read as the start of a value.
    if (matchIf (Tok::semicolon))
        return new ReturnStatement (location, new Expression (location));

    auto* r = new ReturnStatement (location, parseExpression());
    // Optional, so that "{ return a }" is accepted.
    matchIf (Tok::semicolon);
    return r;
}

Root::Statement* Root::ScriptParser::parseLock (bool isReadLock)
{
    std::unique_ptr<LockStatement> s (new LockStatement (location, isReadLock));
    match (Tok::openParen);
    // A factor covers a name with its suffixes, but no operators. parseStatementList later files
    // the finished node under the locks of its block.
    s->lockExpression.reset (parseFactor (nullptr));
    match (Tok::closeParen);
    match (Tok::semicolon);
    return s.release();
}

// Takes ownership of the first declaration. Behind a comma the rest goes through parseVar, which
// comes back here, so "var a = 1, b = 2, c;" gives a block of a and a second block of b and c. The
// last parseVar matches the semicolon; consumeSemicolon counts only when no comma follows.
Root::Statement* Root::ScriptParser::continueDeclarationList (Statement* first, bool consumeSemicolon)
{
    std::unique_ptr<Statement> s (first);

    if (matchIf (Tok::comma))
    {
        std::unique_ptr<BlockStatement> block (new BlockStatement (location));
        block->statements.add (s.release());
        block->statements.add (parseVar());
        return block.release();
    }

    if (consumeSemicolon)
        match (Tok::semicolon);

    return s.release();
}

Root::Statement* Root::ScriptParser::parseVar()
{
    std::unique_ptr<VarStatement> s (new VarStatement (location));
    s->name = parseIdentifier();
    // Checked before the initialiser is read, so the error points at the declaration. A missing
    // initialiser becomes undefined.
    specialData->checkStorageClash (ScriptStorageKind::variable, s->name, s->location);
    s->initialiser.reset (matchIf (Tok::assign) ? parseExpression() : new Expression (location));
    return continueDeclarationList (s.release(), true);
}

Root::Statement* Root::ScriptParser::parseConstVar()
{
    matchIf (Tok::var);

    std::unique_ptr<ConstVarStatement> s (new ConstVarStatement (location, currentNamespace));
    s->name = parseIdentifier();
    specialData->checkStorageClash (ScriptStorageKind::constVariable, s->name, s->location);
    // The pre-scan has already entered the name, so this replaces the value of an existing entry
    // and keeps its index. ConstReference nodes hold that index, so the order of the constants
    // mustn't change here.
    currentNamespace->constants.set (s->name, "uninitialised");
    s->initialiser.reset (matchIf (Tok::assign) ? parseExpression() : new Expression (location));
    return continueDeclarationList (s.release(), false);
}

Root::Statement* Root::ScriptParser::parseRegisterVar()
{
    std::unique_ptr<RegisterVarStatement> s (new RegisterVarStatement (location, &currentNamespace->registers));
    s->name = parseIdentifier();
    // The slot was claimed by the pre-scan under the same kind, so the declaration doesn't clash
    // with itself.
    specialData->checkStorageClash (ScriptStorageKind::registerVariable, s->name, s->location);
    s->initialiser.reset (matchIf (Tok::assign) ? parseExpression() : new Expression (location));
    return continueDeclarationList (s.release(), true);
}

Root::Statement* Root::ScriptParser::parseGlobalVar()
{
    std::unique_ptr<GlobalVarStatement> s (new GlobalVarStatement (location));
    s->name = parseIdentifier();

    // The property is made while parsing, because parseName binds a name to the global object only
    // when it finds it there. A value that already exists is kept.
    if (auto* g = specialData->globalObject.get())
        if (! g->hasProperty (s->name))
            g->setProperty (s->name, juce::var::undefined());

    s->initialiser.reset (matchIf (Tok::assign) ? parseExpression() : new Expression (location));
    return continueDeclarationList (s.release(), true);
}

Root::Statement* Root::ScriptParser::parseLocalVar()
{
    // An inline function is tried before a callback, and both record the name before the
    // initialiser is read. From then on parseName binds the name to this local, even inside its
    // own initialiser.
    if (currentInlineFunction != nullptr)
    {
        std::unique_ptr<LocalVarStatement> s (new LocalVarStatement (location, currentInlineFunction));
        s->name = parseIdentifier();
        currentInlineFunction->locals.set (s->name, juce::var::undefined());
        s->initialiser.reset (matchIf (Tok::assign) ? parseExpression() : new Expression (location));
        return continueDeclarationList (s.release(), true);
    }

    if (auto* callback = specialData->getCallback (currentCallbackName))
    {
        std::unique_ptr<CallbackLocalStatement> s (new CallbackLocalStatement (location, callback));
        s->name = parseIdentifier();
        callback->locals.set (s->name, juce::var::undefined());
        s->initialiser.reset (matchIf (Tok::assign) ? parseExpression() : new Expression (location));
        return continueDeclarationList (s.release(), true);
    }

    location.throwError ("Cannot define local variables outside of inline functions or callbacks.");
}

Root::Statement* Root::ScriptParser::parseFunction()
{
    const auto name = currentIdentifierOrNull (*this);

    // A name from the callback table fills that callback instead of creating a function. With
    // "onInit" among the callbacks, "function onInit() {}" sets its body, while "function f(a) {}"
    // turns into an assignment of a function object to f.
    if (! name.isNull())
        if (auto* callback = specialData->getCallback (name))
            return parseCallback (callback);

    juce::Identifier functionName;
    auto fn = parseFunctionDefinition (functionName);

    if (functionName.isNull())
        location.throwError ("Functions defined at statement-level must have a name");

    ExpPtr nm (new UnqualifiedName (location, functionName, true));
    ExpPtr value (new LiteralValue (location, fn));
    return new Assignment (location, nm, value);
}

Root::Statement* Root::ScriptParser::parseCallback (Callback* callback)
{
    parseIdentifier();
    match (Tok::openParen);

    // The script must give exactly as many names as the callback has parameters. It chooses the
    // names, but the position ties each one to its value slot.
    for (int i = 0; i < callback->numParameters; ++i)
    {
        callback->parameterNames[i] = currentIdentifierOrNull (*this);
        match (Tok::identifier);
        callback->parameterValues[i] = juce::var::undefined();

        if (i != callback->numParameters - 1)
            match (Tok::comma);
    }

    match (Tok::closeParen);

    // Set just for the body: parseName and parseLocalVar use this name to find the parameters and
    // locals of the callback.
    currentCallbackName = callback->name;
    match (Tok::openBrace);
    std::unique_ptr<BlockStatement> body (parseStatementList());
    match (Tok::closeBrace);
    currentCallbackName = {};

    // The callback owns the body from here on, and an empty statement takes its place in the
    // script, so running the script doesn't run the callback.
    callback->setBody (body.release());
    return new Statement (location);
}

Root::Statement* Root::ScriptParser::parseInlineFunction (JavascriptNamespace* ns)
{
    if (currentInlineFunction != nullptr)
        location.throwError ("No nested inline functions allowed.");

    match (Tok::function);
    auto name = parseIdentifier();
    match (Tok::openParen);

    // The parameters are skipped because the pre-scan has read them into the function object
    // already.
    while (currentType != Tok::closeParen && currentType != Tok::eof)
        skip();

    match (Tok::closeParen);

    InlineFunction::Object* o = nullptr;

    for (auto* f : ns->inlineFunctions)
        if (f->name == name)
            o = f;

    // The object must exist before its body is parsed. That lets a function call itself, or one
    // defined further down, since calls are bound to the object and not to the body.
    if (o == nullptr)
        location.throwError ("Error at inline function parsing");

    o->comment = takeDocumentationComment();
    currentInlineFunction = o;

    // Clears the current function on a throw as well as on success, so names and local
    // declarations that follow aren't bound to it.
    struct Reset
    {
        InlineFunction::Object*& f;
        ~Reset() { f = nullptr; }
    } reset { currentInlineFunction };

    match (Tok::openBrace);
    o->body.reset (parseStatementList());
    match (Tok::closeBrace);
    matchIf (Tok::semicolon);
    return new Statement (location);
}

Root::Statement* Root::ScriptParser::parseNamespace()
{
    auto name = parseIdentifier();
    auto* ns = specialData->getNamespace (name);

    if (ns == nullptr)
        location.throwError ("Error at parsing namespace");

    // Names are looked up in this namespace first while its block is parsed. Afterwards the root
    // is set directly, with no need to save the old one, because the pre-scan rejects nested
    // namespaces.
    currentNamespace = ns;
    match (Tok::openBrace);
    std::unique_ptr<BlockStatement> block (parseStatementList());
    match (Tok::closeBrace);
    currentNamespace = specialData;
    return block.release();
}

Root::Statement* Root::ScriptParser::parseFor()
{
    match (Tok::openParen);
    // parseExpression overwrites the iterator name when it meets "in", and the body may hold
    // further loops. Both the name and the length of the stack are put back on leaving, also after
    // an error, so no entry outlives the parsing of its loop.
    const auto previousIterator = currentIterator;
    const auto stackSize = iteratorStack.size();

    struct Restore
    {
        ScriptParser& p;
        juce::Identifier name;
        int size;
        ~Restore()
        {
            p.currentIterator = name;
            p.iteratorStack.removeRange (size, p.iteratorStack.size() - size);
        }
    } restore { *this, previousIterator, stackSize };

    const bool hadVar = matchIf (Tok::var);
    // For "x in list" this returns the node of the list and leaves "x" in currentIterator.
    std::unique_ptr<Expression> init (parseExpression());

    // Lets "i = 0" in the loop head create i when no such name exists yet, with or without var.
    if (auto* a = dynamic_cast<Assignment*> (init.get()))
        if (auto* n = dynamic_cast<UnqualifiedName*> (a->target.get()))
            n->allowUnqualifiedDefinition = true;

    // A closing parenthesis right behind the first expression marks the iterator form, such as
    // "for (x in list)". It needs no start, condition or step of its own, so these get
    // placeholders and the list goes into currentIterator of the loop.
    if (! hadVar && currentType == Tok::closeParen)
    {
        std::unique_ptr<LoopStatement> s (new LoopStatement (location, false, true));
        s->currentIterator = std::move (init);
        s->initialiser.reset (new Statement (location));
        s->iterator.reset (new Statement (location));
        s->condition.reset (new LiteralValue (location, true));
        match (Tok::closeParen);

        // Must come before the body is parsed, because parseName turns the iterator name into a
        // node bound to this loop by searching the stack.
        if (! currentIterator.isNull())
            iteratorStack.add ({ currentIterator, s.get() });

        s->body.reset (parseStatement());
        return s.release();
    }

    std::unique_ptr<LoopStatement> s (new LoopStatement (location, false, false));

    if (currentType != Tok::eof)
        match (Tok::semicolon);

    s->initialiser = std::move (init);

    // The condition and the step may be left out, as in "for (i = 0;;)", and become true and an
    // empty statement. The first expression is required.
    if (matchIf (Tok::semicolon))
    {
        s->condition.reset (new LiteralValue (location, true));
    }
    else
    {
        s->condition.reset (parseExpression());
        match (Tok::semicolon);
    }

    if (matchIf (Tok::closeParen))
    {
        s->iterator.reset (new Statement (location));
    }
    else
    {
        s->iterator.reset (parseExpression());
        match (Tok::closeParen);
    }

    s->body.reset (parseStatement());
    return s.release();
}

Root::Statement* Root::ScriptParser::parseDoOrWhile (bool isDoLoop)
{
    std::unique_ptr<LoopStatement> s (new LoopStatement (location, isDoLoop, false));
    s->initialiser.reset (new Statement (location));
    s->iterator.reset (new Statement (location));

    // A do loop has its body in front of the condition and needs braces around it; a while loop
    // takes a single statement too. The parts are the same, just read in another order.
    if (isDoLoop)
    {
        s->body.reset (parseBlock());
        match (Tok::while_);
    }

    match (Tok::openParen);
    s->condition.reset (parseExpression());
    match (Tok::closeParen);

    if (! isDoLoop)
        s->body.reset (parseStatement());

    return s.release();
}

Root::Statement* Root::ScriptParser::parseSwitch()
{
    std::unique_ptr<SwitchStatement> s (new SwitchStatement (location));
    match (Tok::openParen);
    s->condition.reset (parseExpression());
    match (Tok::closeParen);
    match (Tok::openBrace);

    // Owns the conditions of labels without a body until a later label brings one. If none
    // follows, they are destroyed with the array.
    juce::OwnedArray<Expression> pending;

    while (currentType == Tok::case_ || currentType == Tok::default_)
    {
        const bool isCase = currentType == Tok::case_;
        std::unique_ptr<CaseStatement> c (new CaseStatement (location, isCase));
        skip();

        if (isCase)
            c->conditions.add (parseExpression());

        match (Tok::colon);

        if (currentType == Tok::openBrace)
        {
            c->body.reset (parseBlock());
        }
        else if (currentType != Tok::case_ && currentType != Tok::default_ && currentType != Tok::closeBrace)
        {
            // Loose statements are gathered into a block that ends at the next label or at the
            // brace of the switch, with locks filed separately as in parseStatementList.
            std::unique_ptr<BlockStatement> body (new BlockStatement (location));

            while (currentType != Tok::case_ && currentType != Tok::closeBrace && currentType != Tok::default_
                   && currentType != Tok::eof)
            {
                auto* st = parseStatement();

                if (auto* ls = dynamic_cast<LockStatement*> (st))
                    body->lockStatements.add (ls);
                else
                    body->statements.add (st);
            }

            c->body = std::move (body);
        }

        // For "case 1: case 2: f();" the first label has no body, so its condition moves to
        // pending and is added to the second case, whose conditions are then 2 and 1.
        // removeAndReturn hands each node over without deleting it.
        if (c->body == nullptr)
        {
            while (! c->conditions.isEmpty())
                pending.add (c->conditions.removeAndReturn (0));

            continue;
        }

        while (! pending.isEmpty())
            c->conditions.add (pending.removeAndReturn (0));

        if (isCase)
            s->cases.add (c.release());
        else
            s->defaultCase = std::move (c);
    }

    match (Tok::closeBrace);
    return s.release();
}

Root::Statement* Root::ScriptParser::parseInclude()
{
    if (currentNamespace != specialData)
        location.throwError ("Including files inside namespaces is not supported");

    match (Tok::openParen);

    // Read before match moves on, and the path token stays current until the included text has
    // been parsed.
    const auto reference = currentValue.toString();
    juce::String resolvedName;
    const auto content = getFileContent (reference, resolvedName);

    // Empty content stands for a file that can't be found, has no text or is already recorded as
    // included. The include is then still checked for its form and does nothing.
    if (content.isEmpty())
    {
        match (Tok::literal);
        match (Tok::closeParen);
        match (Tok::semicolon);
        return new Statement (location);
    }

    auto* record = new OvraSpecialData::IncludeRecord();

    if (juce::File::isAbsolutePath (resolvedName))
    {
        record->file = juce::File (resolvedName);
        record->scriptName = record->file.getFullPathName();
    }
    else
    {
        record->scriptName = resolvedName;
    }

    // Recorded before the content is parsed, so a file that includes itself, directly or through
    // another, finds its record and gets empty content instead of recursing forever. The list owns
    // the record.
    specialData->includeRecords.add (record);

    std::unique_ptr<BlockStatement> included;

    try
    {
        ScriptParser includedParser (content, resolvedName, specialData);
        // The depth is carried over, so the nesting limit holds for the chain of includes as a
        // whole and not for each file on its own.
        includedParser.nestingDepth = nestingDepth;
        included.reset (includedParser.parseStatementList());
    }
    catch (const Error& e)
    {
        // Kept in the record so the failure can be tied to its file, then passed on to stop the
        // outer parse.
        record->errorMessage = e.errorMessage;
        throw;
    }

    match (Tok::literal);
    match (Tok::closeParen);
    match (Tok::semicolon);
    return included.release();
}

//==============================================================================
// Expressions

static bool isConsoleCall (Root::Expression* e)
{
    static const juce::Identifier console ("Console");

    // Covers a console that is a bound API class. The second test covers the unbound form, a call
    // on a member of a plain name "Console".
    if (auto* api = dynamic_cast<Root::ApiCall*> (e))
        return api->apiClass != nullptr && api->apiClass->getObjectName() == console;

    if (auto* call = dynamic_cast<Root::FunctionCall*> (e))
        if (auto* dot = dynamic_cast<Root::DotOperator*> (call->object.get()))
            if (auto* name = dynamic_cast<Root::UnqualifiedName*> (dot->parent.get()))
                return name->name == console;

    return false;
}

// The first token of an expression can be a literal with arbitrary text, such as a string with
// spaces, from which no valid Identifier can be made. This check comes before the conversion.
static bool isValidIdentifierText (const juce::String& text)
{
    return text.isNotEmpty()
           && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%");
}

// Both operands move into the new operator, which owns them from then on. A caller that needs the
// left node afterwards has to take its raw pointer first.
Root::Expression* Root::ScriptParser::binary (ExpPtr& lhs, ExpPtr& rhs, Tok::Type op)
{
    return createBinaryOperator (location, lhs, rhs, op);
}

Root::Expression* Root::ScriptParser::parseExpression()
{
    // Taken before parsing moves past the first token, since only a later "in" shows that this
    // token was an iterator name.
    const auto markText = currentValue.toString();
    const juce::Identifier mark = isValidIdentifierText (markText) ? juce::Identifier (markText) : juce::Identifier();

    ExpPtr lhs (parseLogicOperator());

    // The left side has done its work as the iterator name and is dropped; the collection stands
    // for the whole expression.
    if (matchIf (Tok::in))
    {
        ExpPtr collection (parseExpression());
        currentIterator = mark;
        return collection.release();
    }

    if (matchIf (Tok::question))
    {
        std::unique_ptr<ConditionalOp> e (new ConditionalOp (location));
        e->condition = std::move (lhs);
        // Both branches are full expressions, so "a ? b : c ? d : e" groups as "a ? b : (c ? d :
        // e)".
        e->trueBranch.reset (parseExpression());
        match (Tok::colon);
        e->falseBranch.reset (parseExpression());
        return e.release();
    }

    if (matchIf (Tok::assign))
    {
        // The right side is read by recursion, so "a = b = 3" sets b first and then a.
        ExpPtr rhs (parseExpression());
        return new Assignment (location, lhs, rhs);
    }

    static const std::pair<Tok::Type, Tok::Type> compound[] = {
        { Tok::plusEquals, Tok::plus },       { Tok::minusEquals, Tok::minus },
        { Tok::timesEquals, Tok::times },     { Tok::divideEquals, Tok::divide },
        { Tok::moduloEquals, Tok::modulo },   { Tok::leftShiftEquals, Tok::leftShift },
        { Tok::rightShiftEquals, Tok::rightShift }, { Tok::andEquals, Tok::bitwiseAnd },
        { Tok::orEquals, Tok::bitwiseOr },    { Tok::xorEquals, Tok::bitwiseXor }
    };

    for (auto& c : compound)
    {
        if (matchIf (c.first))
        {
            ExpPtr rhs (parseExpression());
            // The target is also the left operand of the operator: "a += b * 2" becomes an
            // assignment of "a + b * 2" to a, with one node for a. The operator owns that node, so
            // the assignment gets a plain pointer taken before lhs is moved.
            auto* target = lhs.get();
            auto* op = binary (lhs, rhs, c.second);
            return new SelfAssignment (location, target, op);
        }
    }

    // Calls on the console are debugging aids: they are parsed (and checked), then dropped.
    if (isConsoleCall (lhs.get()))
        return new Expression (location);

    return lhs.release();
}

// Logical and bitwise operators share one level and group from left to right. "1 || 0 && 0" is
// therefore read as "(1 || 0) && 0", which is false; scripts need parentheses for any other
// grouping.
Root::Expression* Root::ScriptParser::parseLogicOperator()
{
    ChainGuard chain (*this);
    ExpPtr a (parseComparator());

    for (;;)
    {
        auto op = currentType;

        if (op != Tok::logicalAnd && op != Tok::logicalOr && op != Tok::bitwiseAnd && op != Tok::bitwiseOr
            && op != Tok::bitwiseXor)
            break;

        chain.addLink();
        skip();
        ExpPtr b (parseComparator());
        a.reset (binary (a, b, op));
    }

    return a.release();
}

// Equality and ordering also share a level, so "1 < 2 == 1" is read as "(1 < 2) == 1". They bind
// tighter than the logical and bitwise operators above.
Root::Expression* Root::ScriptParser::parseComparator()
{
    ChainGuard chain (*this);
    ExpPtr a (parseShiftOperator());

    for (;;)
    {
        auto op = currentType;

        if (op != Tok::equals && op != Tok::notEquals && op != Tok::typeEquals && op != Tok::typeNotEquals
            && op != Tok::lessThan && op != Tok::lessThanOrEqual && op != Tok::greaterThan
            && op != Tok::greaterThanOrEqual)
            break;

        chain.addLink();
        skip();
        ExpPtr b (parseShiftOperator());
        a.reset (binary (a, b, op));
    }

    return a.release();
}

Root::Expression* Root::ScriptParser::parseShiftOperator()
{
    ChainGuard chain (*this);
    ExpPtr a (parseAdditionSubtraction());

    for (;;)
    {
        auto op = currentType;

        if (op != Tok::leftShift && op != Tok::rightShift && op != Tok::rightShiftUnsigned)
            break;

        chain.addLink();
        skip();
        // The right side is a whole expression and takes in everything that follows: "1 << 1 | 2"
        // is read as "1 << (1 | 2)" and gives 8.
        ExpPtr b (parseExpression());
        a.reset (binary (a, b, op));
    }

    return a.release();
}

Root::Expression* Root::ScriptParser::parseAdditionSubtraction()
{
    ChainGuard chain (*this);
    ExpPtr a (parseMultiplyDivide());

    for (;;)
    {
        auto op = currentType;

        if (op != Tok::plus && op != Tok::minus)
            break;

        chain.addLink();
        skip();
        // Reading just the next product keeps the grouping from left to right, so "10 - 3 - 2" is
        // "(10 - 3) - 2", which is 5.
        ExpPtr b (parseMultiplyDivide());
        a.reset (binary (a, b, op));
    }

    return a.release();
}

Root::Expression* Root::ScriptParser::parseMultiplyDivide()
{
    ChainGuard chain (*this);
    ExpPtr a (parseUnary());

    for (;;)
    {
        auto op = currentType;

        if (op != Tok::times && op != Tok::divide && op != Tok::modulo)
            break;

        chain.addLink();
        skip();
        // Operands are unary expressions, so a sign belongs to its own operand: "a * -b" needs no
        // parentheses.
        ExpPtr b (parseUnary());
        a.reset (binary (a, b, op));
    }

    return a.release();
}

// Rewrites "++i" as an assignment of "i + 1" to i. The target is a factor, so it may carry
// suffixes, as in "++a.b[2]". Its pointer is taken before binary moves the node into the addition.
Root::Expression* Root::ScriptParser::parsePreIncDec (Tok::Type op)
{
    ExpPtr target (parseFactor (nullptr));
    auto* t = target.get();
    ExpPtr one (new LiteralValue (location, (int) 1));
    auto* newValue = binary (target, one, op);
    return new SelfAssignment (location, t, newValue);
}

// Becomes a call of a function named typeof. The operand is unary, so in "typeof a == b" the
// result of the call is compared, not the type of a comparison.
Root::Expression* Root::ScriptParser::parseTypeof()
{
    std::unique_ptr<FunctionCall> f (new FunctionCall (location));
    f->object.reset (new UnqualifiedName (location, "typeof", true));
    f->arguments.add (parseUnary());
    return f.release();
}

Root::Expression* Root::ScriptParser::parseUnary()
{
    NestingGuard guard (*this);

    if (matchIf (Tok::minus))
    {
        // There is no node for a sign: "-x" is built as "0 - x", and "!x" below as "0 == x". The
        // recursion lets prefixes stack up, each counted by the guard.
        ExpPtr a (new LiteralValue (location, (int) 0)), b (parseUnary());
        return binary (a, b, Tok::minus);
    }

    if (matchIf (Tok::logicalNot))
    {
        ExpPtr a (new LiteralValue (location, (int) 0)), b (parseUnary());
        return binary (a, b, Tok::equals);
    }

    if (matchIf (Tok::plusplus)) return parsePreIncDec (Tok::plus);
    if (matchIf (Tok::minusminus)) return parsePreIncDec (Tok::minus);
    if (matchIf (Tok::typeof_)) return parseTypeof();

    return parseFactor (nullptr);
}

Root::Expression* Root::ScriptParser::parseObjectLiteral()
{
    std::unique_ptr<ObjectDeclaration> e (new ObjectDeclaration (location));

    // The brace is tested again after each comma, so a trailing comma is accepted. At the end of
    // the text a match fails, which ends the loop with an error.
    while (currentType != Tok::closeBrace)
    {
        auto key = currentValue.toString();
        match (currentType == Tok::literal && currentValue.isString() ? Tok::literal : Tok::identifier);
        match (Tok::colon);

        // An Identifier can't be made from empty text, so an empty key is stored as "_".
        e->names.add (juce::Identifier (key.isEmpty() ? juce::String ("_") : key));
        e->initialisers.add (parseExpression());

        if (currentType != Tok::closeBrace)
            match (Tok::comma);
    }

    match (Tok::closeBrace);
    return e.release();
}

Root::Expression* Root::ScriptParser::parseArrayLiteral()
{
    std::unique_ptr<ArrayDeclaration> e (new ArrayDeclaration (location));

    // As with objects, a trailing comma adds no element and an unclosed bracket ends in an error.
    while (currentType != Tok::closeBracket)
    {
        e->values.add (parseExpression());

        if (currentType != Tok::closeBracket)
            match (Tok::comma);
    }

    match (Tok::closeBracket);
    return e.release();
}

// A given ns means that a prefix such as "Name." has just been read, and parseName then starts its
// lookup there instead of in the current namespace.
Root::Expression* Root::ScriptParser::parseFactor (JavascriptNamespace* ns)
{
    NestingGuard guard (*this);

    if (currentType == Tok::identifier)
        return parseName (ns);

    if (matchIf (Tok::openParen))
    {
        ExpPtr e (parseExpression());
        match (Tok::closeParen);
        return parseSuffixes (e.release());
    }

    // Booleans are stored as the integers 1 and 0.
    if (matchIf (Tok::true_)) return parseSuffixes (new LiteralValue (location, (int) 1));
    if (matchIf (Tok::false_)) return parseSuffixes (new LiteralValue (location, (int) 0));
    if (matchIf (Tok::null_)) return parseSuffixes (new LiteralValue (location, juce::var()));
    if (matchIf (Tok::undefined)) return parseSuffixes (new Expression (location));

    if (currentType == Tok::literal)
    {
        // Copied before skip, which replaces the current value with that of the next token.
        juce::var v (currentValue);
        skip();
        return parseSuffixes (new LiteralValue (location, v));
    }

    if (matchIf (Tok::openBrace)) return parseSuffixes (parseObjectLiteral());
    if (matchIf (Tok::openBracket)) return parseSuffixes (parseArrayLiteral());

    if (matchIf (Tok::function))
    {
        juce::Identifier name;
        auto fn = parseFunctionDefinition (name);

        // A name is allowed just for functions at statement level, where parseFunction assigns the
        // function to it. The literal is returned without suffixes, so it can't be called on the
        // spot unless it is put in parentheses.
        if (! name.isNull())
            location.throwError ("Inline functions definitions cannot have a name");

        return new LiteralValue (location, fn);
    }

    if (matchIf (Tok::new_))
        location.throwError ("new is not supported anymore");

    if (matchIf (Tok::isDefined))
    {
        match (Tok::openParen);
        ExpPtr e (parseExpression());
        match (Tok::closeParen);
        return new IsDefinedTest (location, e);
    }

    location.throwError ("Found " + Tok::getTokenName (currentType) + " when expecting an expression");
}

// Wraps the node again for each suffix, so the last one read becomes the outermost. "a.b(1)[2]"
// ends as a subscript of a call of a member of a. Takes ownership of the input.
Root::Expression* Root::ScriptParser::parseSuffixes (Expression* input)
{
    ExpPtr e (input);
    ChainGuard chain (*this);

    for (;;)
    {
        if (currentType == Tok::dot || currentType == Tok::openParen || currentType == Tok::openBracket)
            chain.addLink();

        if (matchIf (Tok::dot))
        {
            auto child = parseIdentifier();
            e.reset (new DotOperator (location, e, child));
            continue;
        }

        if (currentType == Tok::openParen)
        {
            std::unique_ptr<FunctionCall> f (new FunctionCall (location));
            f->object = std::move (e);
            match (Tok::openParen);

            while (currentType != Tok::closeParen)
            {
                f->arguments.add (parseExpression());

                if (currentType != Tok::closeParen)
                    match (Tok::comma);
            }

            match (Tok::closeParen);
            e = std::move (f);
            continue;
        }

        if (matchIf (Tok::openBracket))
        {
            // Kept because location moves on while the index is parsed; errors of the subscript
            // should point at its start.
            const auto subscriptLocation = location;
            ExpPtr index (parseExpression());
            e.reset (new ArraySubscript (subscriptLocation, e, index));
            match (Tok::closeBracket);
            continue;
        }

        // Ends the chain, so nothing can be appended behind "i++" without parentheses. The target
        // stays owned by the addition, as in parsePreIncDec.
        if (currentType == Tok::plusplus || currentType == Tok::minusminus)
        {
            auto op = currentType == Tok::plusplus ? Tok::plus : Tok::minus;
            skip();
            auto* target = e.get();
            ExpPtr one (new LiteralValue (location, (int) 1));
            auto* newValue = binary (e, one, op);
            return new PostAssignment (location, target, newValue);
        }

        return e.release();
    }
}

// The first match wins, in this order: loop iterators, parameters and locals of the inline
// function, namespaces, inline functions, constants, registers, API classes, globals, then
// parameters and locals of the callback. Inline functions, constants and registers are sought in
// the namespace in use before the root. Changing the order changes which declaration a script
// reaches when names collide.
Root::Expression* Root::ScriptParser::parseName (JavascriptNamespace* ns)
{
    auto name = juce::Identifier (currentValue.toString());
    JavascriptNamespace* scopeNamespace = ns;

    if (scopeNamespace == nullptr && currentNamespace != specialData)
    {
        scopeNamespace = currentNamespace;

        // Inside its own block a namespace may still be named, so the prefix is dropped: within
        // Synth, "Synth.gain" goes on as "gain". The dot is required, and another identifier must
        // follow it.
        if (name == scopeNamespace->id)
        {
            match (Tok::identifier);
            match (Tok::dot);
            name = juce::Identifier (currentValue.toString());

            if (currentType != Tok::identifier)
                match (Tok::identifier);
        }
    }

    // Searched from the end so that the innermost loop wins when nested loops use the same
    // iterator name.
    for (int i = iteratorStack.size(); --i >= 0;)
    {
        if (iteratorStack.getReference (i).first == name)
        {
            auto* loop = iteratorStack.getReference (i).second;
            parseIdentifier();
            return parseSuffixes (new LoopStatement::IteratorName (location, name, loop));
        }
    }

    if (currentInlineFunction != nullptr)
    {
        // The position found here is the slot that the caller fills, so reading a parameter needs
        // no lookup by name at run time.
        auto index = currentInlineFunction->parameterNames.indexOf (name);

        if (index >= 0)
        {
            parseIdentifier();
            return parseSuffixes (new InlineFunction::ParameterReference (location, currentInlineFunction, index));
        }

        if (currentInlineFunction->locals.contains (name))
        {
            parseIdentifier();
            return parseSuffixes (new LocalReference (location, currentInlineFunction, name));
        }
    }

    // The prefix is consumed and the member parsed with this namespace as its scope. getNamespace
    // also knows "root", so "root.x" reaches past a member of the current namespace.
    if (auto* namespaceByName = specialData->getNamespace (name))
    {
        match (Tok::identifier);
        match (Tok::dot);
        return parseFactor (namespaceByName);
    }

    auto findInline = [&name] (JavascriptNamespace* n) -> InlineFunction::Object*
    {
        if (n != nullptr)
            for (auto* f : n->inlineFunctions)
                if (f->name == name)
                    return f;

        return nullptr;
    };

    // The identifier isn't consumed here, as parseInlineFunctionCall does that after taking the
    // location of the name.
    if (auto* f = findInline (scopeNamespace))
        return parseSuffixes (parseInlineFunctionCall (f));

    if (auto* f = findInline (specialData))
        return parseSuffixes (parseInlineFunctionCall (f));

    // scopeNamespace is null when root code names no namespace, and is then passed over. The node
    // keeps an index, which stays right because the pre-scan has entered the constants before.
    for (auto* n : { scopeNamespace, static_cast<JavascriptNamespace*> (specialData) })
    {
        if (n == nullptr)
            continue;

        auto index = n->constants.indexOf (name);

        if (index >= 0)
        {
            parseIdentifier();
            return parseSuffixes (new ConstReference (location, n, index));
        }
    }

    // Slots never move, so the node can hold the table and the slot number for as long as the
    // table lives.
    for (auto* n : { scopeNamespace, static_cast<JavascriptNamespace*> (specialData) })
    {
        if (n == nullptr)
            continue;

        auto slot = n->registers.getRegisterIndex (name);

        if (slot >= 0)
        {
            parseIdentifier();
            return parseSuffixes (new RegisterName (location, &n->registers, slot, name));
        }
    }

    auto apiIndex = specialData->apiClassNames.indexOf (name);

    if (apiIndex >= 0)
        return parseSuffixes (parseApiExpression (specialData->apiClassList[apiIndex].get()));

    auto* globals = specialData->globalObject.get();

    // Parameters and locals of a callback are tried only when no global has the name, so a global
    // hides them.
    if (globals == nullptr || ! globals->hasProperty (name))
    {
        if (auto* callback = specialData->getCallback (currentCallbackName))
        {
            for (int i = 0; i < callback->numParameters; ++i)
            {
                if (callback->parameterNames[i] == name)
                {
                    parseIdentifier();
                    // The node points straight at the value slot of the callback, so new arguments
                    // must be written into the same array.
                    return parseSuffixes (new CallbackParameterReference (location, callback->parameterValues + i));
                }
            }

            if (callback->locals.contains (name))
            {
                parseIdentifier();
                return parseSuffixes (new CallbackLocalReference (location, callback, name));
            }
        }

        // An unknown name isn't an error at this point; it becomes a node that still carries the
        // name instead of a fixed place.
        parseIdentifier();
        return parseSuffixes (new UnqualifiedName (location, name, false));
    }

    parseIdentifier();
    return parseSuffixes (new GlobalReference (location, globals, name));
}

Root::Expression* Root::ScriptParser::parseInlineFunctionCall (InlineFunction::Object* f)
{
    std::unique_ptr<InlineFunction::FunctionCall> call (new InlineFunction::FunctionCall (location, f, true));
    parseIdentifier();

    // Without parentheses the function itself is the value, so it can be stored or passed on. The
    // prepared call node is then thrown away.
    if (currentType != Tok::openParen)
        return new LiteralValue (location, juce::var (f));

    match (Tok::openParen);

    while (currentType != Tok::closeParen)
    {
        call->parameterExpressions.add (parseExpression());

        if (currentType != Tok::closeParen)
            match (Tok::comma);
    }

    // Arguments go by position into fixed slots, so the count must match exactly: a function of
    // two parameters called with one argument fails while parsing, not when it runs.
    if (call->parameterExpressions.size() != f->parameterNames.size())
        location.throwError ("Inline function call " + f->name.toString() + ": parameter amount mismatch: "
                             + juce::String (call->parameterExpressions.size()) + " (Expected: "
                             + juce::String (f->parameterNames.size()) + ")");

    match (Tok::closeParen);
    return call.release();
}

Root::Expression* Root::ScriptParser::parseApiExpression (ApiClass* api)
{
    const auto className = api->getObjectName().toString();
    match (Tok::identifier);
    match (Tok::dot);
    auto member = parseIdentifier();

    // Constants are tried before functions, and their value is read now and stored in the node.
    auto constantIndex = api->getConstantIndex (member);

    if (constantIndex >= 0)
        return new ApiConstant (location, api->getConstantValue (constantIndex));

    int functionIndex = -1, numArgs = 0;
    api->getIndexAndNumArgsForFunction (member, functionIndex, numArgs);

    if (functionIndex < 0)
        location.throwError ("Function / constant not found: " + className + "." + member.toString());

    std::unique_ptr<ApiCall> call (new ApiCall (location, api, functionIndex, numArgs));
    match (Tok::openParen);

    int given = 0;

    while (currentType != Tok::closeParen)
    {
        // Tested before the argument is stored, so the index stays below the declared count. Too
        // few arguments are caught after the loop.
        if (given >= numArgs)
            location.throwError ("Too many arguments in API call " + className + "." + member.toString()
                                 + "(). Expected: " + juce::String (numArgs));

        call->arguments[given++].reset (parseExpression());

        if (currentType != Tok::closeParen)
            match (Tok::comma);
    }

    if (given < numArgs)
        location.throwError ("Call to " + className + "." + member.toString() + "(): argument number mismatch : "
                             + juce::String (given) + " (Expected : " + juce::String (numArgs) + ")");

    match (Tok::closeParen);
    return call.release();
}

juce::var Root::ScriptParser::parseFunctionDefinition (juce::Identifier& functionName)
{
    // Marks the name, or the parenthesis of an unnamed function, since the keyword has already
    // been consumed. The text from here on is kept as functionCode, and writeAsJSON puts the word
    // function back in front.
    auto functionStart = location.location;

    if (currentType == Tok::identifier)
        functionName = parseIdentifier();

    std::unique_ptr<FunctionObject> fo (new FunctionObject());
    match (Tok::openParen);

    while (currentType != Tok::closeParen)
    {
        auto paramName = currentValue.toString();
        match (Tok::identifier);
        fo->parameterNames.add (juce::Identifier (paramName));

        if (currentType != Tok::closeParen)
            match (Tok::comma);
    }

    match (Tok::closeParen);
    match (Tok::openBrace);
    fo->body.reset (parseStatementList());
    match (Tok::closeBrace);

    fo->functionCode = juce::String (functionStart, location.location);

    // An unnamed function has no signature; a named one gets, for example, "f(a, b)".
    if (! functionName.isNull())
    {
        juce::StringArray names;

        for (auto& p : fo->parameterNames)
            names.add (p.toString());

        fo->signature = functionName.toString() + "(" + names.joinIntoString (", ") + ")";
    }

    fo->comment = takeDocumentationComment();
    // The var takes over the object by reference counting, so the unique_ptr has to let go of it.
    return juce::var (fo.release());
}

//==============================================================================
// Include resolution and pre-scan

juce::String Root::ScriptParser::getFileContent (const juce::String& reference, juce::String& resolvedName)
{
    auto* owner = specialData->owner;
    const auto deviceName = owner != nullptr ? owner->getCurrentDeviceTypeName() : juce::String ("Desktop");

    // Set even when no content is returned, because callers use it as the key of the script.
    // Without an owner, "{DEVICE}Layout.js" becomes "DesktopLayout.js".
    resolvedName = reference.removeCharacters ("\"'").replace ("{DEVICE}", deviceName);

    if (! juce::File::isAbsolutePath (resolvedName))
    {
        // Relative names are compared just with records that have no file, and absolute paths
        // below with the file itself, so the two kinds can't be mistaken for each other.
        for (auto* r : specialData->includeRecords)
            if (r->file == juce::File() && r->scriptName == resolvedName)
                return {};

        return owner != nullptr ? owner->getExternalScriptFromCollection (resolvedName) : juce::String();
    }

    const juce::File f (resolvedName);

    for (auto* r : specialData->includeRecords)
        if (r->file == f)
            return {};

    return f.existsAsFile() ? OutsideText::fromFile (f) : juce::String();
}

void Root::ScriptParser::preprocessCode (const juce::String& code, const juce::String& externalFile)
{
    if (code.isEmpty())
        return;

    // A script that is already being (or was) pre-scanned in this compile is not scanned again:
    // this ends include cycles and keeps a twice-included file from declaring everything twice.
    if (specialData->preScannedScripts.contains (externalFile))
        return;

    specialData->preScannedScripts.add (externalFile);

    ScriptTokenIterator it (code, externalFile);
    // ns is the namespace that receives declarations and depth the number of open braces. Both are
    // local to the call, so an included script starts in the root at depth 0.
    JavascriptNamespace* ns = specialData;
    int depth = 0;

    auto placeHere = [&it]
    {
        return ScriptDefinitionPlace { it.location.externalFile, it.location.getCharIndex() };
    };

    while (it.currentType != Tok::eof)
    {
        auto t = it.currentType;

        if (t == Tok::namespace_)
        {
            if (ns != specialData)
                it.location.throwError ("Nesting of namespaces is not allowed");

            // Steps onto the name but doesn't consume it; the main loop skips it and then counts
            // the open brace.
            it.skip();
            const auto name = juce::Identifier (it.currentValue.toString());

            if (specialData->getNamespace (name) != nullptr)
                it.location.throwError ("Duplicate namespace " + name.toString());

            JavascriptNamespace::Ptr newNamespace (new JavascriptNamespace (name));
            newNamespace->definitionPlace = placeHere();
            specialData->namespaceList.add (newNamespace);
            ns = newNamespace.get();
        }
        else if (t == Tok::extern_)
        {
            it.skip();

            // Passes over the whole block without declaring anything in it. It stops on the
            // closing brace of the outermost level and leaves that for the main loop, which takes
            // the depth back to 0.
            while (it.currentType != Tok::eof)
            {
                if (it.currentType == Tok::openBrace)
                    ++depth;
                else if (it.currentType == Tok::closeBrace)
                {
                    if (depth == 1)
                        break;

                    --depth;
                }

                it.skip();
            }
        }
        else if (t == Tok::include)
        {
            it.skip();

            if (it.currentType != Tok::openParen)
                it.location.throwError ("Found " + Tok::getTokenName (it.currentType) + " when expecting "
                                        + Tok::getTokenName (Tok::openParen));

            it.skip();
            juce::String resolvedName;
            auto content = getFileContent (it.currentValue.toString(), resolvedName);
            // Declares what the included script holds before going on, so names from it are known
            // to the whole parse. Empty content returns at once.
            preprocessCode (content, resolvedName);
        }
        else if (t == Tok::openBrace)
        {
            ++depth;
            it.skip();
        }
        else if (t == Tok::closeBrace)
        {
            // A namespace ends with the brace that closes level 1. In "namespace A { inline
            // function f() { } }" the first closing brace is met at depth 2 and keeps A, the
            // second at depth 1 and returns to the root.
            if (depth == 1)
                ns = specialData;

            --depth;
            it.skip();
        }
        else if (t == Tok::inline_)
        {
            it.skip();
            auto functionPlace = placeHere();
            it.match (Tok::function);
            // The "_" just keeps the Identifier valid when the token isn't a name; the match on
            // the next line then reports the error.
            const auto name = juce::Identifier (it.currentType == Tok::identifier ? it.currentValue.toString() : juce::String ("_"));
            it.match (Tok::identifier);
            it.match (Tok::openParen);

            juce::Array<juce::Identifier> parameters;

            while (it.currentType != Tok::closeParen)
            {
                auto p = it.currentValue.toString();
                it.match (Tok::identifier);
                parameters.add (juce::Identifier (p));

                if (it.currentType != Tok::closeParen)
                    it.match (Tok::comma);
            }

            it.match (Tok::closeParen);

            // Only the head is stored. The braces of the body are still to come and are counted by
            // the main loop, while parseInlineFunction fills the body later.
            InlineFunction::Object::Ptr o (new InlineFunction::Object (name, parameters));
            o->definitionPlace = functionPlace;
            ns->inlineFunctions.add (o);
            it.matchIf (Tok::semicolon);
        }
        else if (t == Tok::reg)
        {
            it.skip();
            const auto name = currentIdentifierOrNull (it);
            auto place = placeHere();

            // A declaration must claim a new slot: a name declared twice, or a 33rd register, is an error.
            const int slot = ns->registers.getNumUsedRegisters();

            if (! name.isNull())
                ns->registers.addRegister (name, juce::var::undefined());

            // With 3 registers in use, a new name makes it 4. A name declared twice leaves it at
            // 3, and a missing name or a full table doesn't raise it either, so all these cases
            // fail here.
            if (ns->registers.getNumUsedRegisters() != slot + 1)
                it.location.throwError (ns->id.toString() + "." + name.toString() + ": error at definition");

            ns->registers.setLocationForRegister (slot, place);
        }
        else if (t == Tok::const_)
        {
            it.match (Tok::const_);
            it.matchIf (Tok::var);
            const auto name = currentIdentifierOrNull (it);

            // In the root a constant may not stand inside braces. Inside a namespace the depth is
            // at least 1 anyway, so it isn't tested there.
            if (ns == specialData && depth != 0)
                it.location.throwError ("const var declaration must be on global level");

            if (name.isNull())
                it.location.throwError ("Expected identifier for const var declaration");

            if (ns->constants.contains (name))
                it.location.throwError ("Duplicate const var declaration.");

            // The string is a placeholder until the declaration is parsed and run. One place is
            // added per constant and duplicates have been rejected, so both lists share the same
            // indexes.
            ns->constants.set (name, "undeclared");
            ns->constPlaces.add (placeHere());
        }
        else
        {
            it.skip();
        }
    }

    // The closing brace at level 1 would have set ns back to the root, so a namespace still open
    // at the end lacks its brace.
    if (ns != specialData)
        it.location.throwError ("Parsing error (open namespace)");
}

//==============================================================================
// Compacting printer

static bool isWordChar (juce::juce_wchar c) noexcept
{
    // Characters above 127 count as word characters, which at worst leads to a space that wasn't
    // needed.
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '$' || c > 127;
}

/** True when writing `next` right behind `previous` would read back as different tokens. */
static bool wouldFuse (const juce::String& previous, Tok::Type previousType, const juce::String& next)
{
    if (previous.isEmpty() || next.isEmpty())
        return false;

    auto last = previous.getLastCharacter();
    auto first = next[0];

    if (isWordChar (last) && isWordChar (first))
        return true;

    // A dot right behind a number would be read as its decimal point. The test covers string
    // literals too, where the space does no harm.
    if (previousType == Tok::literal && first == '.')
        return true;

    // Two such characters side by side would begin a comment and swallow the text behind them.
    if (last == '/' && (first == '/' || first == '*'))
        return true;

    if (last == '.' && juce::CharacterFunctions::isDigit (first))
        return true;

    // Comes after the special cases above: apart from those, a word and an operator can't run
    // together.
    if (isWordChar (last) || isWordChar (first))
        return false;

    // An operator followed by operator characters: would the longest operator at the junction grow?
    const auto joined = previous.getLastCharacters (3) + next.substring (0, 3);
    // The number of characters in joined that belong to the previous token; the junction lies
    // right behind them.
    const int lastLength = juce::jmin (3, previous.length());

    for (int start = 0; start < lastLength; ++start)
    {
        const auto tail = joined.substring (start);

        for (auto op : { Tok::typeEquals, Tok::equals, Tok::typeNotEquals, Tok::notEquals, Tok::plusEquals,
                         Tok::plusplus, Tok::minusEquals, Tok::minusminus, Tok::timesEquals, Tok::divideEquals,
                         Tok::moduloEquals, Tok::xorEquals, Tok::andEquals, Tok::logicalAnd, Tok::orEquals,
                         Tok::logicalOr, Tok::leftShiftEquals, Tok::lessThanOrEqual, Tok::leftShift,
                         Tok::rightShiftUnsigned, Tok::rightShiftEquals, Tok::rightShift, Tok::greaterThanOrEqual })
        {
            const int len = (int) std::strlen (op);

            // An operator longer than what is left of the previous token reaches across the
            // junction. For "+" followed by "+", joined is "++" and one character belongs to the
            // previous token, so the operator of length 2 crosses over and a space is needed.
            if (tail.startsWith (op) && len > lastLength - start)
                return true;
        }
    }

    return false;
}

static juce::String printLiteral (const juce::var& v)
{
    if (v.isString())
    {
        // Backslashes have to be doubled first, or those added for quotes and line breaks would be
        // doubled as well.
        auto text = v.toString().replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n");
        return "\"" + text + "\"";
    }

    if (v.isDouble())
    {
        const auto d = (double) v;

        // Infinity has no literal of its own; a number too large for a double reads back as
        // infinity.
        if (std::isinf (d))
            return "1e999";

        auto text = v.toString();

        // Keeps a whole double from reading back as an integer: 2 is written as 2.0.
        if (! text.containsAnyOf (".eE"))
            text << ".0";

        return text;
    }

    return v.toString();
}

void Root::ScriptParser::compactTokens (juce::String& result)
{
    static const Tok::Type spaceAfter[] = { Tok::namespace_, Tok::function, Tok::const_, Tok::extern_, Tok::case_,
                                            Tok::local,      Tok::var,      Tok::in,     Tok::inline_, Tok::return_,
                                            Tok::typeof_,    Tok::reg,      Tok::new_,   Tok::else_,   Tok::global };

    juce::MemoryOutputStream out;
    juce::String previousText;
    Tok::Type previousType = nullptr;
    // Starts as true so that no space is put before the first token. While it is true, the check
    // for fusing tokens is skipped.
    bool previousEndsWithSpace = true;
    int numTokens = 0;

    while (currentType != Tok::eof)
    {
        juce::String text;

        if (currentType == Tok::identifier)
            text = currentValue.toString();
        else if (currentType == Tok::literal)
            text = printLiteral (currentValue);
        else
            text = currentType;

        // This keyword gets a space on both sides, the second one through spaceAfter.
        if (currentType == Tok::in)
        {
            out << " ";
            previousEndsWithSpace = true;
        }

        if (! previousEndsWithSpace && wouldFuse (previousText, previousType, text))
            out << " ";

        out << text;
        previousText = text;
        previousType = currentType;
        previousEndsWithSpace = false;

        for (auto t : spaceAfter)
        {
            if (t == currentType)
            {
                out << " ";
                previousEndsWithSpace = true;
            }
        }

        // Breaks the line after every 256 tokens. The break falls between two tokens, so it can't
        // split a literal, and it also counts as the space before the next token.
        if (++numTokens % 256 == 0)
        {
            out << "\r\n";
            previousEndsWithSpace = true;
        }

        skip();
    }

    // Written last, so an error while reading the tokens leaves the caller's string as it was.
    result = out.toString();
}

} // namespace ovra
