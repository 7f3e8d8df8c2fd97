; Seed for the CodeLoader fuzz target: a program with every chunk.
version 12
gameversion 104
code {
main:
    PUSH -7
    F_PUSH 0.1
    F_PUSH 0xFFC00001
    S_PUSH "hello"
    MSG_CALL "\x82\xA0 message"
    CALLFUNC "f"
    CALLHLL "Math" "Sin" void
    CALLHLL "Mine" "Foo" ref param
    CMD_SWITCH 0
    STRSWITCH 1
    JUMP_IF_ZERO done
    NEW "Point" "Point@0"
    DG_CALL "Handler" done
    DG_STR_TO_METHOD 0
    OBJSWAP type(1234)
    S_MOD 48
    CALLMETHOD 3
    AS "Point"
    bytes "\x2B\x00"
done:
    RETURN
f:
    FUNC_MARK 1
    FUNC_END_MARK "f"
    RETURN
ctor:
    RETURN
    bytes "\x00\x00\x01"
}
strings { "hello", "case \"a\"\n", "\x83\x5C\xB1" }
messages { "\x82\xA0 message", "" }
enums { "EColor", "" }
objgroups { "group1", "" }
functions {
    "main" void () at main,
    "f" int (int a = 1, ref int b, void, string s = "x", bool c = 1, enum EColor e = 2) at f crc 0x1234 parentpage {
        float t = 2.5, float u = 0x7FC00000, struct Point p, array<array<int>> q, ref delegate Handler h = none,
        type(89, 0) r, type(79, -1) bare,
    },
    "Point@0" void () at ctor,
    "odd" void (int a) at ctor argcount 0,
}
delegates { "Handler" void (int a) { string local = "d" } }
structs { "Point" ctor "Point@0" dtor -1 pairs (1 2, 3 4) { int x = 3, int y second "why" } }
globals { int g group 0, string name second "n", ref array<int> arr group 2 }
libraries { "Math", "Mine" { int Foo(int a, string, type(300)), void Bar() }, "Empty" {} }
switches {
    int default done { 1: main, -2: f },
    string default none { "case \"a\"\n": done, 0: f },
    7 default 3 {},
}
main "main"
