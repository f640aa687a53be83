// The yardstick of the browser version's load: an Emscripten program that
// does nothing but mark, in its main function, when it started running.
#include <emscripten.h>

int main() {
    EM_ASM(window.lumvexMain = performance.now());
    return 0;
}
