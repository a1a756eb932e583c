#pragma once
// Compiling the statements that the script control adds, with the bytecode of texts that come
// again kept: every engine of the JSON object starts by adding the same script library, and
// compiling it is most of what a new engine costs. From the second time a text is compiled its
// bytecode is kept, and later engines load that instead (Duktape's bytecode dump, made and
// loaded by this process alone). Only a few texts of moderate size are kept; a text seen once
// (a document) costs a hash and nothing more.
#include <duktape.h>

#include <string_view>

namespace brisel::platform {

// Pushes the program function of `code` (global code), compiled or loaded from the kept
// bytecode. False, with nothing pushed, when the text does not compile.
bool PushCompiledProgram(duk_context* context, std::u16string_view code);

}  // namespace brisel::platform
