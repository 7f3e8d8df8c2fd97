#include "bench/vm/LuaJitReference.h"

// LuaJIT speaks the API of Lua 5.1 under the same symbol names as the Lua
// 5.4 this benchmark links, so it is opened on its own, binding its own
// symbols first, and called only through what dlsym hands out. Its headers
// give the types and the mode constants; nothing here links against it.
extern "C" {
#include <luajit-2.1/lauxlib.h>
#include <luajit-2.1/lua.h>
#include <luajit-2.1/luajit.h>
#include <luajit-2.1/lualib.h>
}

#include <dlfcn.h>

namespace benchvm {

namespace {

class CLuaJit {
public:
    CLuaJit()
    {
        m_library = dlopen("libluajit-5.1.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!m_library)
            return;
        m_ready = Find(newState, "luaL_newstate") && Find(openLibs, "luaL_openlibs") &&
                  Find(loadString, "luaL_loadstring") && Find(setMode, "luaJIT_setmode") &&
                  Find(pushValue, "lua_pushvalue") && Find(pcall, "lua_pcall") &&
                  Find(toInteger, "lua_tointeger") && Find(setTop, "lua_settop") && Find(close, "lua_close");
    }
    ~CLuaJit()
    {
        if (m_library)
            dlclose(m_library);
    }
    CLuaJit(const CLuaJit&) = delete;
    CLuaJit& operator=(const CLuaJit&) = delete;

    bool IsReady() const { return m_ready; }

    decltype(&luaL_newstate) newState = nullptr;
    decltype(&luaL_openlibs) openLibs = nullptr;
    decltype(&luaL_loadstring) loadString = nullptr;
    decltype(&luaJIT_setmode) setMode = nullptr;
    decltype(&lua_pushvalue) pushValue = nullptr;
    decltype(&lua_pcall) pcall = nullptr;
    decltype(&lua_tointeger) toInteger = nullptr;
    decltype(&lua_settop) setTop = nullptr;
    decltype(&lua_close) close = nullptr;

private:
    template <typename F>
    bool Find(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(m_library, name));
        return function != nullptr;
    }

    void* m_library = nullptr;
    bool m_ready = false;
};

} // namespace

void RunLuaJitInterpreter(benchmark::State& state, const char* source, std::int64_t expected)
{
    CLuaJit jit;
    if (!jit.IsReady()) {
        state.SkipWithError("LuaJIT is not installed (scripts/bench.sh installs it)");
        return;
    }
    lua_State* lua = jit.newState();
    jit.openLibs(lua);
    if (!jit.setMode(lua, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF) || jit.loadString(lua, source) != 0) {
        state.SkipWithError("LuaJIT did not take the chunk");
        jit.close(lua);
        return;
    }
    for (auto _ : state) {
        jit.pushValue(lua, -1);
        if (jit.pcall(lua, 0, 1, 0) != 0 || jit.toInteger(lua, -1) != expected) {
            state.SkipWithError("the LuaJIT chunk did not give the expected answer");
            break;
        }
        jit.setTop(lua, -2);
    }
    jit.close(lua);
}

} // namespace benchvm
