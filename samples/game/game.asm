; The sample game. It shows what merel runs today: the script machine
; tells whether it runs in debug mode, computes a few things, tells them
; through the log ("system" function 14, which writes in debug mode: standard
; output under the switch "C") and lists them in the scene, one a line, in a
; list box of their own at the top right that follows the newest and
; scrolls, counts its
; runs in a global save file of the save folder, saves its whole state to a
; resume image in memory and comes back to it, measures characters of the
; system font and of its own font pack ("codeFont.fnl", made by the build
; with merel-fontpack) through the text-surface manager, asks the CG manager
; about the CGs of its archive ("codeCG.obk", made by the build with
; merel-cg and merel-pack: a picture and a difference CG on it), shows a
; backdrop and a badge in two parts of a layer through the parts engine,
; with a title text (a font tag and ruby), a score, a gauge that fills,
; a menu of three CG buttons, two options in a radio-button box, a
; volume bar that sets the music's volume, a name field, a list of save
; slots, a text-speed choice and a volume spin box, a story of three lines
; told in a message window (each line marked read once it is shown whole,
; a blinking key-wait mark after it, the next line after a pause (60 ms
; in debug mode, three seconds for a player) or at once on a click on it,
; lines read on an earlier run in the read colour),
; the opening movie beside them and a Flat animation behind the badge (from
; "codeFlat.obk", made by the build with merel-flat) with a title activity
; in front of it (from "codePact.obk"), an arm model turning and swaying in
; a 3-D layer at the lower right (from "code3D.obk", made by the build with
; merel-model and merel-pack), each in an area of its own (the log tells
; the areas' rectangles), draws 45 frames through the sprite engine and the system service with a
; cross-fade in the middle (a click tells the part under the cursor that
; took it, after the layer's own report of it), tells its frame rate and saves one frame
; as a BMP file in its save folder, saves its parts into an int array,
; deletes them, loads them back and tells whether the frames before and
; after match, plays its theme (Ogg, with loop points from the archive's
; time map) on a channel and a click by name on a sound number from
; "codeSound.obk" (made by the build with merel-audio), fades the theme out
; and tells its length, its position and the group volumes. In debug mode
; (the headless run of scripts/run-sample.sh and the tests) it then ends the
; game through function 3 and lets the window's messages through until the
; window has closed; a player's window stays open, drawing and answering
; clicks, until the player closes it. Beside the game's window it opens a log window of its
; own ("CrayfishLogViewer") and writes its progress there, that the game
; ends only once it does; the end of the run closes it.
version 12
gameversion 100
main "main"

functions {
    "main" void () at main { int i, int sum, int width, int frame, int cgWidth, int cgHeight, int bits,
                             bool color, bool alpha, int differ, int line, bool swaying },
    "draw" void () at draw_body { int n },
    "tell" void (string text) at tell_body { int n },
    "layout" void () at layout_body,
    "area" void (string name, int part) at area_body,
    "box" void (string name, int x, int y, int width, int height) at box_body,
    "clicks" void () at clicks_body,
    "message" void (int number, int count, string text) at message_body,
    "message::detail::GetMessageSpeedRate" float () at rate_body,
    "message::detail::GetReadMessageTextColor" void (ref int r, void, ref int g, void, ref int b, void) at color_body,
    "story" void () at story_body,
    "say" void (int line) at say_body,
    "arm" bool () at arm_body,
    "turn" void () at turn_body,
    "settle" void () at settle_body,
    "update" void () at update_body,
    "kind" string (int kind) at kind_body,
}

objgroups { "progress" }
globals { int runs second "runs" group 0, int count, int saved, int loaded, array<int> before, array<int> after,
          array<int> partsState, string facts, int shown, int line, int shownAt, int advance, int pause,
          int layer3d, int arm, int turned, string named }

; The story's lines by message number, as message skip counts them (0 is
; not a line).
messages { "", "\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x41merel\x82\xd6\x81\x42",
           "The story is told here, a character at a time.", "A click, or a little wait, moves it on." }

libraries { "system", "String", "TextSurfaceManager", "SystemService", "ZureSoundEngine", "RiriduriSpriteEngine", "CGManager",
            "PartsEngine", "CrayfishLogViewer", "ZuroraraADVLogList", "ADVEngine", "MsgSkip", "VuzaEngine",
            "ZudodoModelEngine", "IbisInputEngine" }

code {
main:
    ; Debug mode is on in the build's "samples/game-debug", where the
    ; script's debug information "code.DebugA" lies beside it.
    S_PUSH "debug mode: %b"
    CALLHLL "system" "IsDebugMode" void
    S_MOD 48
    CALLFUNC "tell"
    ; 6 x 7
    S_PUSH "6 x 7 = %d"
    PUSH 6 PUSH 7 MUL
    S_MOD 2
    CALLFUNC "tell"

    ; The opening scene of the scenario archive ("codeSF.obk", made by the
    ; build with merel-scenario): each line's number, kind and text.
    S_PUSH "opening" CALLHLL "ADVEngine" "LoadScenarioFunction" void POP
    PUSHLOCALPAGE PUSH 10 PUSH 0 ASSIGN POP
scenario_loop:
    PUSHLOCALPAGE PUSH 10 REF CALLHLL "ADVEngine" "GetLineCount" void LT
    JUMP_IF_ZERO scenario_done
    S_PUSH "scenario line %d, %s: %s"
    PUSHLOCALPAGE PUSH 10 REF PUSH 1 PLUS S_MOD 2
    PUSHLOCALPAGE PUSH 10 REF CALLHLL "ADVEngine" "GetLineKind" void CALLFUNC "kind" S_MOD 4
    PUSHLOCALPAGE PUSH 10 REF CALLHLL "ADVEngine" "GetLineText" void S_MOD 4
    CALLFUNC "tell"
    PUSHLOCALPAGE PUSH 10 INC
    JUMP scenario_loop
scenario_done:

    ; The game's own log window, open until the run ends.
    S_PUSH "merel sample log" CALLHLL "CrayfishLogViewer" "SetTitle" void
    CALLHLL "CrayfishLogViewer" "Open" void POP
    S_PUSH "the sample game starts\n" CALLHLL "CrayfishLogViewer" "AddText" void POP
    S_PUSH "6 x 7 = %d\n" PUSH 6 PUSH 7 MUL S_MOD 2 CALLHLL "CrayfishLogViewer" "AddText" void POP
    S_PUSH "the log window is open: %d"
    CALLHLL "CrayfishLogViewer" "IsOpen" void
    S_MOD 2
    CALLFUNC "tell"

    ; 1 + 2 + ... + 10, counted in a loop
    PUSHLOCALPAGE PUSH 1 PUSH 0 ASSIGN POP
    PUSHLOCALPAGE PUSH 0 PUSH 1 ASSIGN POP
sum_loop:
    PUSHLOCALPAGE PUSH 0 REF PUSH 10 GT
    JUMP_IF_NONZERO sum_done
    PUSHLOCALPAGE PUSH 1 PUSHLOCALPAGE PUSH 0 REF PLUSA POP
    PUSHLOCALPAGE PUSH 0 INC
    JUMP sum_loop
sum_done:
    S_PUSH "1 + 2 + ... + 10 = %d"
    PUSHLOCALPAGE PUSH 1 REF
    S_MOD 2
    CALLFUNC "tell"

    ; The run counter lives in a global save file: read it (a first run
    ; finds none), count this run and write it back.
    S_PUSH "sample" S_PUSH "progress.sav" S_PUSH "progress" PUSHGLOBALPAGE PUSH 1
    CALLHLL "system" "GroupLoad" void POP
    PUSHGLOBALPAGE PUSH 0 INC
    S_PUSH "sample" S_PUSH "progress.sav" S_PUSH "progress" PUSHGLOBALPAGE PUSH 1
    CALLHLL "system" "GroupSave" void POP
    S_PUSH "run number %d of this game"
    PUSHGLOBALPAGE PUSH 0 REF
    S_MOD 2
    CALLFUNC "tell"

    ; A resume image in memory: the save call answers 1; after the load
    ; the script is back right after it, with the answer 0 and the sum as
    ; it was when saved.
    PUSHGLOBALPAGE PUSH 2
    S_PUSH "sample" S_PUSH "<memory>sample" PUSHGLOBALPAGE PUSH 3
    CALLHLL "system" "ResumeSave" void
    ASSIGN
    JUMP_IF_ZERO resumed
    PUSHLOCALPAGE PUSH 1 PUSH 0 ASSIGN POP
    S_PUSH "sample" S_PUSH "<memory>sample"
    CALLHLL "system" "ResumeLoad" void
resumed:
    S_PUSH "back from the resume image: the sum is still %d"
    PUSHLOCALPAGE PUSH 1 REF
    S_MOD 2
    CALLFUNC "tell"

    ; Character widths from the text-surface manager: a full-width
    ; character of the system gothic at size 24 with bold 1, and the "A" of
    ; the game's font pack (font type 256) at size 20, drawn from the pack's
    ; size 96 and scaled.
    S_PUSH "\x82\xa0" PUSHLOCALPAGE PUSH 2
    PUSH 0 PUSH 24 PUSH 255 PUSH 255 PUSH 255 F_PUSH 1.0 F_PUSH 0.0 PUSH 0 PUSH 0 PUSH 0
    CALLHLL "TextSurfaceManager" "MeasureText" void POP
    S_PUSH "a full-width character at size 24 with bold 1 is %d pixels wide"
    PUSHLOCALPAGE PUSH 2 REF
    S_MOD 2
    CALLFUNC "tell"
    S_PUSH "A" PUSHLOCALPAGE PUSH 2
    PUSH 256 PUSH 20 PUSH 255 PUSH 255 PUSH 255 F_PUSH 0.0 F_PUSH 0.0 PUSH 0 PUSH 0 PUSH 0
    CALLHLL "TextSurfaceManager" "MeasureText" void POP
    S_PUSH "the font pack's A at size 20 is %d pixels wide"
    PUSHLOCALPAGE PUSH 2 REF
    S_MOD 2
    CALLFUNC "tell"

    ; CGs of the game's archive: a size read from the file's head, and a
    ; difference CG composed on its base.
    S_PUSH "the CG title is %d x %d pixels"
    S_PUSH "title" CALLHLL "CGManager" "GetCGWidth" void
    S_MOD 2
    S_PUSH "title" CALLHLL "CGManager" "GetCGHeight" void
    S_MOD 2
    CALLFUNC "tell"
    S_PUSH "the difference CG night is found: %d, %d x %d pixels of %d bits"
    S_PUSH "night" PUSHLOCALPAGE PUSH 4 PUSHLOCALPAGE PUSH 5 PUSHLOCALPAGE PUSH 6 PUSHLOCALPAGE PUSH 7
    PUSHLOCALPAGE PUSH 8
    CALLHLL "CGManager" "GetCGInfo" void
    S_MOD 2
    PUSHLOCALPAGE PUSH 4 REF
    S_MOD 2
    PUSHLOCALPAGE PUSH 5 REF
    S_MOD 2
    PUSHLOCALPAGE PUSH 6 REF
    S_MOD 2
    CALLFUNC "tell"

    ; text put together from pieces
    S_PUSH "%s runs the sample game"
    S_PUSH "me" S_PUSH "rel" S_ADD
    S_MOD 4
    CALLFUNC "tell"

    ; Frames: the sprite engine builds each one (RiriduriSpriteEngine 0), the
    ; system service draws it (SystemService 6) and the pacer keeps the
    ; rate (RiriduriSpriteEngine 8) while the window's messages flow between
    ; them; frames 15 to 29 run a cross-fade (transition 1) from the frame
    ; before it, its progress (frame - 15) / 15.
    ;
    ; Parts: a layer, the backdrop CG in part 1 and the smaller badge in part
    ; 2 above it (a higher Z) at alpha 192, clickable, with the user value 7;
    ; each frame the parts update ("PartsEngine" 12) puts their sprites into
    ; the sprite engine's list and queues what the parts report. Layers
    ; take the player's input once the script has switched it on
    ; ("PartsEngine" 14).
    CALLHLL "PartsEngine" "SuspendPartsInput" void
    PUSH 0 CALLHLL "PartsEngine" "CreateLayer" void POP
    PUSH 1 S_PUSH "backdrop" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
    ; The backdrop (320 x 180) is drawn six times its size: it fills the
    ; 1920 x 1080 view edge to edge.
    PUSH 1 F_PUSH 6.0 CALLHLL "PartsEngine" "SetPartsScaleX" void
    PUSH 1 F_PUSH 6.0 CALLHLL "PartsEngine" "SetPartsScaleY" void
    PUSH 2 S_PUSH "badge" PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsCG" void POP
    PUSH 2 F_PUSH 40.0 F_PUSH 30.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 2 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 2 PUSH 192 CALLHLL "PartsEngine" "SetPartsAlpha" void
    PUSH 2 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
    PUSH 2 PUSH 7 CALLHLL "PartsEngine" "SetPartsUserValue" void
    ; The title (part 3): a text with a font tag and ruby over its kanji,
    ; its tags switched on ("PartsEngine" 661, 646); the score (part 4):
    ; 12,345 from the cells of one CG strip of twelve glyphs (701, 709,
    ; 707); a gauge bar (part 5, 681) that fills as the frames go (683 in
    ; the loop); and the opening movie (part 6, 781) with its sound on
    ; channel 2, which is its clock, played from its start (783).
    PUSH 3 PUSH 1 PUSH 1 CALLHLL "PartsEngine" "SetPartsTextTagEnabled" void
    PUSH 3 S_PUSH "${font size=28 r=255 g=224 b=128 edge=2}merel ${ruby text=\"\x82\xdf\x82\xea\x82\xe9\"}\x8c\xa9\x96\x7b${/ruby}${/font}"
    PUSH 1 CALLHLL "PartsEngine" "SetPartsText" void POP
    PUSH 3 F_PUSH 8.0 F_PUSH 192.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 4 S_PUSH "digits" PUSH 12 PUSH 12 PUSH 12 PUSH 12 PUSH 12 PUSH 12 PUSH 12 PUSH 12 PUSH 12 PUSH 12
    PUSH 12 PUSH 12 PUSH 1 CALLHLL "PartsEngine" "SetPartsNumeralLinkedCG" void POP
    PUSH 4 PUSH 1 PUSH 1 CALLHLL "PartsEngine" "SetPartsNumeralComma" void POP
    PUSH 4 PUSH 12345 PUSH 1 CALLHLL "PartsEngine" "SetPartsNumeralValue" void POP
    PUSH 4 F_PUSH 200.0 F_PUSH 208.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 5 S_PUSH "gauge" PUSH 1 CALLHLL "PartsEngine" "SetPartsHGaugeCG" void POP
    PUSH 5 F_PUSH 8.0 F_PUSH 244.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 6 S_PUSH "Movie\\Opening.apg" PUSH 2 PUSH 1 PUSH 0 PUSH 0 PUSH 0 PUSH 1
    CALLHLL "PartsEngine" "OpenPartsMovie" void POP
    PUSH 6 PUSH 0 PUSH 1 CALLHLL "PartsEngine" "PlayPartsMovie" void POP
    PUSH 6 F_PUSH 336.0 F_PUSH 8.0 CALLHLL "PartsEngine" "SetPartsPos" void
    ; A button (part 7, made one by "PartsEngine" 72): its plain bevelled
    ; look of 200 x 30, lighter under the cursor and sunken while pressed;
    ; its click comes as a message from part 7 with the user value 8.
    PUSH 7 PUSH 0 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
    PUSH 7 F_PUSH 8.0 F_PUSH 280.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 7 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 7 PUSH 8 CALLHLL "PartsEngine" "SetPartsUserValue" void
    ; A horizontal scroll bar (part 9, kind 3) under the button: its arrows,
    ; grey track and thumb in their plain looks.
    PUSH 9 PUSH 3 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
    PUSH 9 F_PUSH 8.0 F_PUSH 316.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 9 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    ; The player's name field (part 13, a text box, kind 4) beside the
    ; button: white in a grey frame, 200 x 30; a click gives it the focus,
    ; and the player types into it, Japanese through the input method.
    PUSH 13 PUSH 4 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
    PUSH 13 F_PUSH 240.0 F_PUSH 280.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 13 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    ; Its label, "決定" (220), and a message window (part 12, kind 10): its
    ; plain 1024 x 256 look at (600, 780) with "ようこそ、merelへ。" in
    ; white, shown whole at once (517, 519); 520 tells that it is.
    PUSH 7 S_PUSH "\x8c\x88\x92\xe8" CALLHLL "PartsEngine" "SetButtonText" void
    PUSH 12 PUSH 10 PUSH 1 CALLHLL "PartsEngine" "SetPartsType" void
    PUSH 12 F_PUSH 600.0 F_PUSH 780.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 12 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    ; The story: its text white with a black edge, 1 ms a character (each
    ; fading in over 200 ms),
    ; the key-wait mark a loop of the CGs "mark1" and "mark2" at the
    ; window's lower right, clickable so that a click moves the story on;
    ; its first line, shown whole at once. The pause after a line, in
    ; milliseconds of the system's clock, whatever the frame rate: 60 in
    ; debug mode, where nobody reads, three seconds for a player.
    PUSHGLOBALPAGE PUSH 12 PUSH 3000 ASSIGN POP
    CALLHLL "system" "IsDebugMode" void
    JUMP_IF_ZERO story_paced
    PUSHGLOBALPAGE PUSH 12 PUSH 60 ASSIGN POP
story_paced:
    PUSH 12 PUSH 1 CALLHLL "PartsEngine" "SetMessageWindowCharSpeed" void
    PUSH 12 PUSH 0 PUSH 26 PUSH 255 PUSH 255 PUSH 255 F_PUSH 0.0 PUSH 0 PUSH 0 PUSH 0 F_PUSH 2.0
    CALLHLL "PartsEngine" "SetMessageWindowFont" void
    PUSH 12 PUSH 40 PUSH 40 PUSH 944 PUSH 176 CALLHLL "PartsEngine" "SetMessageWindowTextArea" void
    PUSH 12 S_PUSH "mark%d" PUSH 1 PUSH 2 PUSH 250 CALLHLL "PartsEngine" "SetMessageWindowKeyWaitMarkCG" void
    PUSH 12 PUSH 976 PUSH 208 PUSH 1 CALLHLL "PartsEngine" "SetMessageWindowKeyWaitMarkPos" void
    PUSH 12 PUSH 1 CALLHLL "PartsEngine" "SetPartsClickable" void
    S_PUSH "the story's first line was read before: %d"
    PUSH 1 CALLHLL "MsgSkip" "IsRead" void
    S_MOD 2
    CALLFUNC "tell"
    PUSH 1 CALLFUNC "say"
    PUSH 12 CALLHLL "PartsEngine" "ShowMessageWindowTextAll" void
    S_PUSH "the message window shows its text whole: %d; the button is at (%d, %d)"
    PUSH 12 CALLHLL "PartsEngine" "IsMessageWindowTextShown" void
    S_MOD 2
    PUSH 7 CALLHLL "PartsEngine" "GetPartsX" void FLOAT_TO_INT
    S_MOD 2
    PUSH 7 CALLHLL "PartsEngine" "GetPartsY" void FLOAT_TO_INT
    S_MOD 2
    CALLFUNC "tell"
    ; The menu: three CG buttons (parts 30 to 32, 216) drawn from the CGs
    ; of "menu" with the normal, cursor-on and pressed suffixes, labelled 1
    ; to 3 (220); a click on one comes as MouseClick from its part, which
    ; "clicks" tells with its number.
    PUSH 30 S_PUSH "menu" CALLHLL "PartsEngine" "SetButtonCGName" void
    PUSH 30 S_PUSH "1" CALLHLL "PartsEngine" "SetButtonText" void
    PUSH 30 F_PUSH 8.0 F_PUSH 360.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 30 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 31 S_PUSH "menu" CALLHLL "PartsEngine" "SetButtonCGName" void
    PUSH 31 S_PUSH "2" CALLHLL "PartsEngine" "SetButtonText" void
    PUSH 31 F_PUSH 136.0 F_PUSH 360.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 31 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 32 S_PUSH "menu" CALLHLL "PartsEngine" "SetButtonCGName" void
    PUSH 32 S_PUSH "3" CALLHLL "PartsEngine" "SetButtonText" void
    PUSH 32 F_PUSH 264.0 F_PUSH 360.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 32 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    ; Two options: the plain check boxes 40 and 41 with white labels, held
    ; by the radio-button box 42 (489); both are checked in turn (233), and
    ; the box keeps only the second checked.
    PUSH 40 S_PUSH "fast text" CALLHLL "PartsEngine" "SetCheckBoxText" void
    PUSH 40 F_PUSH 8.0 F_PUSH 412.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 40 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 42 PUSH 40 CALLHLL "PartsEngine" "AddRadioButtonBoxCheckBox" void
    PUSH 41 S_PUSH "slow text" CALLHLL "PartsEngine" "SetCheckBoxText" void
    PUSH 41 F_PUSH 8.0 F_PUSH 440.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 41 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 42 PUSH 41 CALLHLL "PartsEngine" "AddRadioButtonBoxCheckBox" void
    PUSH 40 PUSH 1 CALLHLL "PartsEngine" "SetCheckBoxCheckState" void
    PUSH 41 PUSH 1 CALLHLL "PartsEngine" "SetCheckBoxCheckState" void
    ; The volume bar: part 9 scrolls over 0 to 100 (a total of 101, one of
    ; them shown) and stands at 60 (307 to 309); the music's group volume
    ; follows it once the theme has played.
    PUSH 9 PUSH 101 CALLHLL "PartsEngine" "SetHScrollbarTotalScrollAmount" void
    PUSH 9 PUSH 1 CALLHLL "PartsEngine" "SetHScrollbarVisibleAmount" void
    PUSH 9 PUSH 60 CALLHLL "PartsEngine" "SetHScrollbarScrollPosition" void
    S_PUSH "the options checked: %d and %d; the volume bar stands at %d"
    PUSH 40 CALLHLL "PartsEngine" "GetCheckBoxCheckState" void
    S_MOD 2
    PUSH 41 CALLHLL "PartsEngine" "GetCheckBoxCheckState" void
    S_MOD 2
    PUSH 9 CALLHLL "PartsEngine" "GetHScrollbarScrollPosition" void
    S_MOD 2
    CALLFUNC "tell"
    ; The player's choices below the options: the name field holds a name
    ; (346), whose text "clicks" tells when the player fixes it; a list box
    ; of three save slots (part 50), the second chosen (394, which tells
    ; Selected at once); a combo box choosing the text speed (part 51,
    ; "normal" of three) and a spin box for the volume (part 52, 0 to 100
    ; by 5, at 60). The three go into the settings form further down.
    PUSH 13 S_PUSH "merel" CALLHLL "PartsEngine" "SetTextBoxText" void
    PUSH 50 PUSH 240 PUSH 72 CALLHLL "PartsEngine" "SetListBoxSize" void
    PUSH 50 PUSH 24 CALLHLL "PartsEngine" "SetListBoxLineHeight" void
    PUSH 50 S_PUSH "slot 1: empty" CALLHLL "PartsEngine" "AddListBoxItem" void
    PUSH 50 S_PUSH "slot 2: chapter 3" CALLHLL "PartsEngine" "AddListBoxItem" void
    PUSH 50 S_PUSH "slot 3: empty" CALLHLL "PartsEngine" "AddListBoxItem" void
    PUSH 50 PUSH 1 CALLHLL "PartsEngine" "SetListBoxSelectedIndex" void
    PUSH 50 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 51 PUSH 200 PUSH 24 CALLHLL "PartsEngine" "SetComboBoxSize" void
    PUSH 51 S_PUSH "slow" CALLHLL "PartsEngine" "AddComboBoxListItem" void
    PUSH 51 S_PUSH "normal" CALLHLL "PartsEngine" "AddComboBoxListItem" void
    PUSH 51 S_PUSH "fast" CALLHLL "PartsEngine" "AddComboBoxListItem" void
    PUSH 51 PUSH 1 CALLHLL "PartsEngine" "SetComboBoxSelectedIndex" void
    PUSH 51 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSH 52 PUSH 120 PUSH 30 CALLHLL "PartsEngine" "SetSpinBoxSize" void
    PUSH 52 F_PUSH 0.0 CALLHLL "PartsEngine" "SetSpinBoxMin" void
    PUSH 52 F_PUSH 100.0 CALLHLL "PartsEngine" "SetSpinBoxMax" void
    PUSH 52 F_PUSH 5.0 CALLHLL "PartsEngine" "SetSpinBoxIncrement" void
    PUSH 52 F_PUSH 60.0 CALLHLL "PartsEngine" "SetSpinBoxValue" void
    PUSH 52 PUSH 10 CALLHLL "PartsEngine" "SetPartsZ" void
    S_PUSH "the player's choices: name %s, save slot %d, text speed %s, volume %d"
    PUSH 13 CALLHLL "PartsEngine" "GetTextBoxText" void
    S_MOD 4
    ; The slot is told by its number in the list, counted from 1 as the
    ; list shows it; the list box counts from 0.
    PUSH 50 CALLHLL "PartsEngine" "GetListBoxSelectedIndex" void PUSH 1 PLUS
    S_MOD 2
    PUSH 51 PUSH 51 CALLHLL "PartsEngine" "GetComboBoxSelectedIndex" void
    CALLHLL "PartsEngine" "GetComboBoxListItem" void
    S_MOD 4
    PUSH 52 CALLHLL "PartsEngine" "GetSpinBoxValue" void FLOAT_TO_INT
    S_MOD 2
    CALLFUNC "tell"
    ; The Flat (part 8, 730) behind the badge: it plays at its own rate in
    ; the frames below and stands on its stop key at its last frame.
    PUSH 8 S_PUSH "sample" PUSH 1 CALLHLL "PartsEngine" "LoadPartsFlat" void POP
    PUSH 8 F_PUSH 64.0 F_PUSH 40.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 8 PUSH 5 CALLHLL "PartsEngine" "SetPartsZ" void
    ; The title (27): an activity of "codePact.obk" (made by the build with
    ; merel-pack from "title.pact"), its root showing the CG title in front
    ; of the Flat, its logo part the night CG; found by its name (37), the
    ; logo moves beside the title.
    S_PUSH "the title activity is loaded: %d"
    S_PUSH "title" S_PUSH "title" PUSH 1 CALLHLL "PartsEngine" "LoadActivity" void
    S_MOD 2
    CALLFUNC "tell"
    S_PUSH "title" S_PUSH "\x83\x8d\x83S" CALLHLL "PartsEngine" "GetActivityPartsNumber" void
    F_PUSH 72.0 F_PUSH 0.0 CALLHLL "PartsEngine" "SetPartsPos" void
    ; A list box of eight chapters, the second chosen, and a combo box
    ; showing "normal" of three levels, from the activity "lists".
    S_PUSH "lists" S_PUSH "lists" PUSH 1 CALLHLL "PartsEngine" "LoadActivity" void POP
    ; Its settings form holds the player's choices: the form's layout box
    ; (found by its name) stacks its band, the save slots, the text speed
    ; and the volume in a column, and the form grows to show them.
    S_PUSH "lists" S_PUSH "\x90\xdd\x92\xe8\x83\x74\x83\x48\x81\x5b\x83\x80" CALLHLL "PartsEngine" "GetActivityPartsNumber" void
    PUSH 400 PUSH 240 CALLHLL "PartsEngine" "SetFormSize" void
    S_PUSH "lists" S_PUSH "\x90\xdd\x92\xe8\x82\xcc\x92\x86\x90\x67" CALLHLL "PartsEngine" "GetActivityPartsNumber" void
    PUSH 1 CALLHLL "PartsEngine" "SetLayoutBoxLayoutType" void
    S_PUSH "lists" S_PUSH "\x90\xdd\x92\xe8\x82\xcc\x92\x86\x90\x67" CALLHLL "PartsEngine" "GetActivityPartsNumber" void
    PUSH 50 CALLHLL "PartsEngine" "AddPartsChild" void
    S_PUSH "lists" S_PUSH "\x90\xdd\x92\xe8\x82\xcc\x92\x86\x90\x67" CALLHLL "PartsEngine" "GetActivityPartsNumber" void
    PUSH 51 CALLHLL "PartsEngine" "AddPartsChild" void
    S_PUSH "lists" S_PUSH "\x90\xdd\x92\xe8\x82\xcc\x92\x86\x90\x67" CALLHLL "PartsEngine" "GetActivityPartsNumber" void
    PUSH 52 CALLHLL "PartsEngine" "AddPartsChild" void
    S_PUSH "the Flat stops at its script key end on frame %d"
    PUSH 8 S_PUSH "end" PUSH 1 CALLHLL "PartsEngine" "FindPartsFlatScriptKey" void
    S_MOD 2
    CALLFUNC "tell"
    ; The facts told so far, one a line, in a list box (part 20) at the top
    ; right, above the message window and the 3-D layer: 1294 x 552, its
    ; lines 24 high (23 of them) in white on the dark panel "facts", the
    ; box's own scroll bar at its right edge. Its text, fitted to the line,
    ; is 20 pixels high: a line holds 127 half-width characters.
    PUSH 20 PUSH 1294 PUSH 552 CALLHLL "PartsEngine" "SetListBoxSize" void
    PUSH 20 PUSH 24 CALLHLL "PartsEngine" "SetListBoxLineHeight" void
    PUSH 20 S_PUSH "facts" CALLHLL "PartsEngine" "SetListBoxCGName" void
    PUSH 20 PUSH 0 PUSH 20 PUSH 255 PUSH 255 PUSH 255 F_PUSH 0.0 PUSH 0 PUSH 0 PUSH 0 F_PUSH 0.0
    CALLHLL "PartsEngine" "SetListBoxTextProperty" void
    PUSH 20 F_PUSH 616.0 F_PUSH 16.0 CALLHLL "PartsEngine" "SetPartsPos" void
    PUSH 20 PUSH 20 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSHGLOBALPAGE PUSH 8 PUSH 1 ASSIGN POP
    S_PUSH "the facts are shown in the scene" CALLFUNC "tell"
    PUSHLOCALPAGE PUSH 11 CALLFUNC "arm" ASSIGN POP
    S_PUSH "the 3-D layer's arm model has %d vertices; its sway motion loads: %d"
    PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF CALLHLL "VuzaEngine" "GetInstanceVertexCount" void
    S_MOD 2
    PUSHLOCALPAGE PUSH 11 REF
    S_MOD 48
    CALLFUNC "tell"
    PUSHLOCALPAGE PUSH 3 PUSH 0 ASSIGN POP
frame_loop:
    PUSHLOCALPAGE PUSH 3 REF PUSH 45 LT
    JUMP_IF_ZERO frames_done
    PUSH 5 PUSHLOCALPAGE PUSH 3 REF INT_TO_FLOAT F_PUSH 44.0 PUSH 1
    CALLHLL "PartsEngine" "SetPartsHGaugeRate" void POP
    CALLFUNC "turn"
    CALLFUNC "update"
    CALLFUNC "clicks"
    CALLFUNC "story"
    PUSHLOCALPAGE PUSH 3 REF PUSH 15 EQUALE
    JUMP_IF_ZERO fade_begun
    PUSH 1 CALLHLL "RiriduriSpriteEngine" "BeginTransition" void POP
fade_begun:
    PUSHLOCALPAGE PUSH 3 REF PUSH 30 EQUALE
    JUMP_IF_ZERO fade_ended
    CALLHLL "RiriduriSpriteEngine" "EndTransition" void POP
fade_ended:
    ; While the fade runs, its frame is built in place of the plain one, so
    ; the saved picture stays the frame before it.
    PUSHLOCALPAGE PUSH 3 REF PUSH 15 GTE
    PUSHLOCALPAGE PUSH 3 REF PUSH 30 LT
    AND
    JUMP_IF_ZERO plain_frame
    PUSHLOCALPAGE PUSH 3 REF PUSH 15 MINUS INT_TO_FLOAT F_PUSH 15.0 F_DIV
    CALLHLL "RiriduriSpriteEngine" "BuildTransitionFrame" void POP
    JUMP frame_built
plain_frame:
    CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
frame_built:
    CALLHLL "SystemService" "DrawFrame" void POP
    CALLHLL "RiriduriSpriteEngine" "PaceFrame" void
    CALLHLL "system" "Peek" void
    PUSHLOCALPAGE PUSH 3 INC
    JUMP frame_loop
frames_done:
    S_PUSH "drew %d frames"
    PUSHLOCALPAGE PUSH 3 REF
    S_MOD 2
    CALLFUNC "tell"
    S_PUSH "frame rate of the last second: %d frames a second"
    CALLHLL "RiriduriSpriteEngine" "GetFrameRate" void FLOAT_TO_INT
    S_MOD 2
    CALLFUNC "tell"
    CALLFUNC "layout"

    ; The whole view saved as "SampleFrame.bmp" in the save folder.
    CALLHLL "system" "GetSaveFolderName" void S_PUSH "\\SampleFrame.bmp" S_ADD
    PUSH 0 PUSH 0
    CALLHLL "SystemService" "GetViewWidth" void
    CALLHLL "SystemService" "GetViewHeight" void
    CALLHLL "SystemService" "SaveScreenshot" void
    JUMP_IF_ZERO not_saved
    S_PUSH "a frame of %d x %d saved as SampleFrame.bmp in the save folder"
    CALLHLL "SystemService" "GetViewWidth" void
    S_MOD 2
    CALLHLL "SystemService" "GetViewHeight" void
    S_MOD 2
    CALLFUNC "tell"
    S_PUSH "the Flat %s plays at %d frames a second, ends at frame %d and stands on frame %d"
    PUSH 8 PUSH 1 CALLHLL "PartsEngine" "GetPartsFlatName" void
    S_MOD 4
    PUSH 8 PUSH 1 CALLHLL "PartsEngine" "GetPartsFlatFPS" void
    S_MOD 2
    PUSH 8 PUSH 1 CALLHLL "PartsEngine" "GetPartsFlatEndFrame" void
    S_MOD 2
    PUSH 8 PUSH 1 CALLHLL "PartsEngine" "GetPartsFlatFrame" void
    S_MOD 2
    CALLFUNC "tell"
not_saved:

    ; The movie's part goes: a playing movie would make the frames of the
    ; parts state below differ.
    S_PUSH "the opening movie played to %d of its %d ms"
    PUSH 6 PUSH 1 CALLHLL "PartsEngine" "GetPartsMovieTime" void
    S_MOD 2
    PUSH 6 PUSH 1 CALLHLL "PartsEngine" "GetPartsMovieEndTime" void
    S_MOD 2
    CALLFUNC "tell"
    PUSH 6 CALLHLL "PartsEngine" "DeleteParts" void
    ; So does the 3-D layer, whose arm sways on the clock; a player's
    ; window gets it back after the round trip.
    PUSH 60 CALLHLL "PartsEngine" "DeleteParts" void

    ; The parts state: the frame is captured, the parts are saved into an
    ; int array ("PartsEngine" 797) and deleted, a frame is drawn without
    ; them, the array is loaded back (799) and, once the engine has no work
    ; pending (789), the frame is captured again and compared pixel for
    ; pixel with the first.
    ; The story pauses first: its line shows whole and its mark hides, as a
    ; loaded window's does.
    PUSH 12 CALLHLL "PartsEngine" "ShowMessageWindowTextAll" void
    PUSH 12 PUSH 0 CALLHLL "PartsEngine" "SetMessageWindowKeyWaitMarkShow" void
    PUSHGLOBALPAGE PUSH 8 PUSH 0 ASSIGN POP
    CALLFUNC "draw"
    PUSHGLOBALPAGE PUSH 4 REF CALLHLL "SystemService" "CaptureFrame" void
    JUMP_IF_ZERO not_compared
    S_PUSH "the parts state is saved into an array: %d"
    PUSHGLOBALPAGE PUSH 6 REF CALLHLL "PartsEngine" "SavePartsState" void
    S_MOD 2
    CALLFUNC "tell"
    PUSH 1 CALLHLL "PartsEngine" "DeleteParts" void
    PUSH 2 CALLHLL "PartsEngine" "DeleteParts" void
    CALLFUNC "draw"
    S_PUSH "its parts deleted, the badge exists: %d"
    PUSH 2 CALLHLL "PartsEngine" "ExistsParts" void
    S_MOD 2
    CALLFUNC "tell"
    S_PUSH "the parts state is loaded from the array: %d"
    PUSHGLOBALPAGE PUSH 6 REF CALLHLL "PartsEngine" "LoadPartsState" void
    S_MOD 2
    CALLFUNC "tell"
loading:
    CALLHLL "PartsEngine" "IsPartsEngineBusy" void
    JUMP_IF_ZERO loaded
    PUSH 5 CALLHLL "system" "Sleep" void
    JUMP loading
loaded:
    CALLFUNC "draw"
    PUSHGLOBALPAGE PUSH 5 REF CALLHLL "SystemService" "CaptureFrame" void
    JUMP_IF_ZERO not_compared
    PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
    PUSHLOCALPAGE PUSH 9 PUSH 0 ASSIGN POP
compare_loop:
    PUSHLOCALPAGE PUSH 0 REF
    CALLHLL "SystemService" "GetViewWidth" void CALLHLL "SystemService" "GetViewHeight" void MUL
    LT
    JUMP_IF_ZERO compared
    PUSHGLOBALPAGE PUSH 4 REF PUSHLOCALPAGE PUSH 0 REF REF
    PUSHGLOBALPAGE PUSH 5 REF PUSHLOCALPAGE PUSH 0 REF REF
    NOTE
    JUMP_IF_ZERO same_pixel
    PUSHLOCALPAGE PUSH 9 INC
same_pixel:
    PUSHLOCALPAGE PUSH 0 INC
    JUMP compare_loop
compared:
    S_PUSH "the frames before the save and after the load match: %d (%d pixels differ)"
    PUSHLOCALPAGE PUSH 9 REF PUSH 0 EQUALE
    S_MOD 2
    PUSHLOCALPAGE PUSH 9 REF
    S_MOD 2
    CALLFUNC "tell"
not_compared:
    PUSHGLOBALPAGE PUSH 8 PUSH 1 ASSIGN POP
    S_PUSH "the parts state round trip is done" CALLFUNC "tell"

    ; Sound: the theme streams on channel 1, the click plays by name on
    ; sound number 1; after a moment the theme fades out along the fade
    ; curve 5 and stops.
    PUSH 1 S_PUSH "theme" S_PUSH "" PUSH 1
    CALLHLL "ZureSoundEngine" "LoadChannel" void POP
    PUSH 1 CALLHLL "ZureSoundEngine" "PlayChannel" void POP
    PUSH 1 S_PUSH "click" CALLHLL "ZureSoundEngine" "PlaySoundByName" void POP
    S_PUSH "the theme is %d ms long"
    PUSH 1 CALLHLL "ZureSoundEngine" "GetChannelLength" void
    S_MOD 2
    CALLFUNC "tell"
    PUSH 300 CALLHLL "system" "Sleep" void
    S_PUSH "the theme has played to %d ms"
    PUSH 1 CALLHLL "ZureSoundEngine" "GetChannelPosition" void
    S_MOD 2
    CALLFUNC "tell"
    PUSH 1 PUSH 300 F_PUSH 0.0 PUSH 1 PUSH 5
    CALLHLL "ZureSoundEngine" "FadeChannel" void POP
    PUSH 500 CALLHLL "system" "Sleep" void
    S_PUSH "after its fade the theme plays: %d"
    PUSH 1 CALLHLL "ZureSoundEngine" "IsChannelPlaying" void
    S_MOD 2
    CALLFUNC "tell"
    ; The music's volume is where the volume bar stands.
    PUSH 1 PUSH 9 CALLHLL "PartsEngine" "GetHScrollbarScrollPosition" void
    CALLHLL "ZureSoundEngine" "SetGroupVolume" void POP
    PUSH 0 PUSHLOCALPAGE PUSH 2 CALLHLL "ZureSoundEngine" "GetGroupVolume" void POP
    PUSH 1 PUSHLOCALPAGE PUSH 0 CALLHLL "ZureSoundEngine" "GetGroupVolume" void POP
    PUSH 2 PUSHLOCALPAGE PUSH 1 CALLHLL "ZureSoundEngine" "GetGroupVolume" void POP
    S_PUSH "group volumes: master %d, music %d, effects %d"
    PUSHLOCALPAGE PUSH 2 REF
    S_MOD 2
    PUSHLOCALPAGE PUSH 0 REF
    S_MOD 2
    PUSHLOCALPAGE PUSH 1 REF
    S_MOD 2
    CALLFUNC "tell"

    ; The message log keeps what was said, entry by entry, and gives it back.
    S_PUSH "6 x 7 = 42" S_PUSH "sample" CALLHLL "ZuroraraADVLogList" "AppendLogText" void
    S_PUSH "the theme has played" S_PUSH "sound" CALLHLL "ZuroraraADVLogList" "AppendLogText" void
    CALLHLL "ZuroraraADVLogList" "CommitLogEntry" void
    S_PUSH "the message log holds %d entries, the last: %s"
    CALLHLL "ZuroraraADVLogList" "GetLogEntryCount" void
    S_MOD 2
    PUSH 1 PUSH 0 CALLHLL "ZuroraraADVLogList" "GetLogLine" void
    S_MOD 4
    CALLFUNC "tell"
    ; The title activity goes with its parts; their user values fill the
    ; parts-state array, which has served.
    S_PUSH "the title activity is removed: %d"
    S_PUSH "title" PUSHGLOBALPAGE PUSH 6 REF CALLHLL "PartsEngine" "RemoveActivity" void
    S_MOD 2
    CALLFUNC "tell"
    ; In debug mode (the headless run and the tests) the game ends here; a
    ; player's window stays: the scene keeps drawing and answering clicks
    ; until the window is closed, which ends the machine's run.
    CALLHLL "system" "IsDebugMode" void
    JUMP_IF_NONZERO the_end
    S_PUSH "close the window to end the sample" CALLFUNC "tell"
    S_PUSH "the scene is over; close the window to end the sample\n" CALLHLL "CrayfishLogViewer" "AddText" void POP
    CALLFUNC "arm" POP
stay:
    CALLFUNC "turn"
    CALLFUNC "update"
    CALLFUNC "clicks"
    CALLFUNC "story"
    CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
    CALLHLL "SystemService" "DrawFrame" void POP
    CALLHLL "RiriduriSpriteEngine" "PaceFrame" void
    CALLHLL "system" "Peek" void
    JUMP stay
the_end:
    ; The game ends; the window closes while the messages flow.
    S_PUSH "the sample game ends\n" CALLHLL "CrayfishLogViewer" "AddText" void POP
    PUSH 0
    CALLHLL "system" "Exit" void
pump:
    CALLHLL "system" "Peek" void
    JUMP pump

; One frame of the parts: the parts update, the sprite engine's frame and
; the system service's draw, three times, so that what changed is shown.
draw_body:
    PUSHLOCALPAGE PUSH 0 PUSH 0 ASSIGN POP
draw_loop:
    PUSHLOCALPAGE PUSH 0 REF PUSH 3 LT
    JUMP_IF_ZERO draw_done
    CALLFUNC "update"
    CALLHLL "RiriduriSpriteEngine" "FrameUpdate" void POP
    CALLHLL "SystemService" "DrawFrame" void POP
    CALLHLL "system" "Peek" void
    PUSHLOCALPAGE PUSH 0 INC
    JUMP draw_loop
draw_done:
    RETURN

tell_body:
    ; A fact goes to the log (standard output under the switch "C" in debug
    ; mode) and joins the facts waiting to be listed, each ending its line.
    ; Once the scene's list box is there, the waiting facts become its
    ; items, and the box scrolls so that the newest is on its last line.
    ; While the parts state is compared the scene keeps still: the facts
    ; only wait then, and are listed with the next.
    PUSHLOCALPAGE PUSH 0 REF PAGE_COPY CALLHLL "system" "Output" string DeletePage
    PUSHGLOBALPAGE PUSH 7 REF PUSHLOCALPAGE PUSH 0 REF PAGE_COPY S_ADD S_PUSH "\n" S_ADD POP
    PUSHGLOBALPAGE PUSH 8 REF
    JUMP_IF_ZERO tell_done
tell_waiting:
    PUSHGLOBALPAGE PUSH 7 REF CALLHLL "String" "Empty" void
    JUMP_IF_NONZERO tell_listed
    PUSHLOCALPAGE PUSH 1 PUSHGLOBALPAGE PUSH 7 REF S_PUSH "\n" CALLHLL "String" "Find" void ASSIGN POP
    PUSH 20 PUSHGLOBALPAGE PUSH 7 REF PUSH 0 PUSHLOCALPAGE PUSH 1 REF CALLHLL "String" "SubstrCount" void
    CALLHLL "PartsEngine" "AddListBoxItem" void
    PUSHGLOBALPAGE PUSH 7 REF PUSH 0 PUSHLOCALPAGE PUSH 1 REF PUSH 1 PLUS CALLHLL "String" "Erase" void
    JUMP tell_waiting
tell_listed:
    PUSHLOCALPAGE PUSH 1 PUSH 20 CALLHLL "PartsEngine" "GetListBoxItemCount" void PUSH 23 MINUS ASSIGN POP
    PUSHLOCALPAGE PUSH 1 REF PUSH 0 GT
    JUMP_IF_ZERO tell_done
    PUSH 20 PUSHLOCALPAGE PUSH 1 REF CALLHLL "PartsEngine" "SetListBoxScrollPosition" void
tell_done:
    RETURN

; The scene's areas, through the log: the facts, the story, the movie, the
; Flat with the badge and the title in front of it, the 3-D layer's
; viewport and every widget each hold a rectangle of their own.
layout_body:
    S_PUSH "the facts" PUSH 20 CALLFUNC "area"
    S_PUSH "the message window" PUSH 12 CALLFUNC "area"
    S_PUSH "the movie" PUSH 6 CALLFUNC "area"
    S_PUSH "the Flat" PUSH 8 CALLFUNC "area"
    S_PUSH "the title text" PUSH 3 CALLFUNC "area"
    S_PUSH "the score" PUSH 4 CALLFUNC "area"
    S_PUSH "the gauge" PUSH 5 CALLFUNC "area"
    S_PUSH "the button" PUSH 7 CALLFUNC "area"
    S_PUSH "the volume bar" PUSH 9 CALLFUNC "area"
    S_PUSH "the name field" PUSH 13 CALLFUNC "area"
    S_PUSH "menu button 1" PUSH 30 CALLFUNC "area"
    S_PUSH "menu button 2" PUSH 31 CALLFUNC "area"
    S_PUSH "menu button 3" PUSH 32 CALLFUNC "area"
    S_PUSH "the option fast text" PUSH 40 CALLFUNC "area"
    S_PUSH "the option slow text" PUSH 41 CALLFUNC "area"
    S_PUSH "the chapters" S_PUSH "lists" S_PUSH "\x83\x8a\x83\x58\x83\x67"
    CALLHLL "PartsEngine" "GetActivityPartsNumber" void CALLFUNC "area"
    S_PUSH "the difficulty" S_PUSH "lists" S_PUSH "\x83\x52\x83\x93\x83\x7b"
    CALLHLL "PartsEngine" "GetActivityPartsNumber" void CALLFUNC "area"
    S_PUSH "the panel" S_PUSH "lists" S_PUSH "\x83\x70\x83\x6c\x83\x8b"
    CALLHLL "PartsEngine" "GetActivityPartsNumber" void CALLFUNC "area"
    S_PUSH "the settings form" S_PUSH "lists" S_PUSH "\x90\xdd\x92\xe8\x83\x74\x83\x48\x81\x5b\x83\x80"
    CALLHLL "PartsEngine" "GetActivityPartsNumber" void CALLFUNC "area"
    S_PUSH "the 3-D layer" PUSH 1640 PUSH 600 PUSH 270 PUSH 460 CALLFUNC "box"
    RETURN

; A part's rectangle on the screen, as its corner and its size say.
area_body:
    PUSHLOCALPAGE PUSH 0 REF PAGE_COPY
    PUSHLOCALPAGE PUSH 1 REF PUSH 1 CALLHLL "PartsEngine" "GetPartsScreenLeft" void FLOAT_TO_INT
    PUSHLOCALPAGE PUSH 1 REF PUSH 1 CALLHLL "PartsEngine" "GetPartsScreenTop" void FLOAT_TO_INT
    PUSHLOCALPAGE PUSH 1 REF PUSH 1 CALLHLL "PartsEngine" "GetPartsWidth" void
    PUSHLOCALPAGE PUSH 1 REF PUSH 1 CALLHLL "PartsEngine" "GetPartsHeight" void
    CALLFUNC "box"
    RETURN

box_body:
    S_PUSH "area %s: %d, %d, %d x %d"
    PUSHLOCALPAGE PUSH 0 REF PAGE_COPY S_MOD 4
    PUSHLOCALPAGE PUSH 1 REF S_MOD 2
    PUSHLOCALPAGE PUSH 2 REF S_MOD 2
    PUSHLOCALPAGE PUSH 3 REF S_MOD 2
    PUSHLOCALPAGE PUSH 4 REF S_MOD 2
    CALLHLL "system" "Output" string DeletePage
    RETURN
clicks_body:
    ; The parts' messages, first to last. A click (MouseClick, event type
    ; 4) comes twice: the layer reports every click as its own, from no
    ; part (0), and then the part under the cursor that takes clicks
    ; reports it; each is told as whose it is, with the click's values (x,
    ; y, button) and the part's user value. The message window reports none
    ; of its own: a click of the layer's that its hit test takes is told as
    ; the window's, and moves the story on. Every message is then taken
    ; off.
messages:
    CALLHLL "PartsEngine" "GetMessageType" void
    PUSH -1 EQUALE
    JUMP_IF_NONZERO messages_read
    CALLHLL "PartsEngine" "GetMessageType" void
    PUSH 4 EQUALE
    JUMP_IF_ZERO message_fixed
    CALLHLL "PartsEngine" "GetMessagePartsNumber" void
    JUMP_IF_NONZERO part_click
    S_PUSH "the layer takes a click at x %d, y %d, button %d"
    PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    PUSH 1 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    PUSH 2 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    CALLFUNC "tell"
    PUSH 12 PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void PUSH 1 CALLHLL "PartsEngine" "GetMessageValueInt" void
    PUSH 1 CALLHLL "PartsEngine" "HitTestParts" void
    JUMP_IF_ZERO message_told
    S_PUSH "a click on part 12, the message window, at x %d, y %d: the story moves on"
    PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    PUSH 1 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    CALLFUNC "tell"
    PUSHGLOBALPAGE PUSH 11 PUSH 1 ASSIGN POP
    JUMP message_told
part_click:
    S_PUSH "a click on part %d, user value %d, at x %d, y %d, button %d"
    CALLHLL "PartsEngine" "GetMessagePartsNumber" void
    S_MOD 2
    CALLHLL "PartsEngine" "GetMessageUserValue" void
    S_MOD 2
    PUSH 0 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    PUSH 1 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    PUSH 2 CALLHLL "PartsEngine" "GetMessageValueInt" void
    S_MOD 2
    CALLFUNC "tell"
    JUMP message_told
message_fixed:
    ; The name field's text once the player fixes it (Fixed, type 26),
    ; which the field reports on Enter and again when it loses the focus:
    ; told when it is not the name told last (global 16).
    CALLHLL "PartsEngine" "GetMessageType" void
    PUSH 26 EQUALE
    JUMP_IF_ZERO message_told
    CALLHLL "PartsEngine" "GetMessagePartsNumber" void
    PUSH 13 EQUALE
    JUMP_IF_ZERO message_told
    PUSH 13 CALLHLL "PartsEngine" "GetTextBoxText" void
    PUSHGLOBALPAGE PUSH 16 REF PAGE_COPY
    S_NOTE
    JUMP_IF_ZERO message_told
    PUSHGLOBALPAGE PUSH 16 REF PUSH 13 CALLHLL "PartsEngine" "GetTextBoxText" void S_ASSIGN DeletePage
    S_PUSH "the name entered: %s"
    PUSHGLOBALPAGE PUSH 16 REF PAGE_COPY
    S_MOD 4
    CALLFUNC "tell"
message_told:
    CALLHLL "PartsEngine" "PopPartsMessage" void
    JUMP messages
messages_read:
    RETURN
message_body:
    RETURN
rate_body:
    F_PUSH 1.0
    RETURN
color_body:
    ; Lines read before are drawn in a pale blue.
    PUSHLOCALPAGE PUSH 0 REFREF PUSH 150 ASSIGN POP
    PUSHLOCALPAGE PUSH 2 REFREF PUSH 200 ASSIGN POP
    PUSHLOCALPAGE PUSH 4 REFREF PUSH 255 ASSIGN POP
    RETURN

story_body:
    ; Once the line shows whole it is marked read, the key-wait mark shows
    ; and the clock's time is noted; once the pause has passed on the clock,
    ; or at once on a click, the next line follows. The last line stays.
    PUSH 12 CALLHLL "PartsEngine" "IsMessageWindowTextShown" void
    JUMP_IF_ZERO story_waited
    PUSHGLOBALPAGE PUSH 9 REF CALLHLL "MsgSkip" "SetRead" void
    PUSH 12 PUSH 1 CALLHLL "PartsEngine" "SetMessageWindowKeyWaitMarkShow" void
    PUSHGLOBALPAGE PUSH 10 REF PUSH 0 LT
    JUMP_IF_ZERO story_waited
    PUSHGLOBALPAGE PUSH 10 CALLHLL "system" "GetTime" void ASSIGN POP
story_waited:
    PUSHGLOBALPAGE PUSH 10 REF PUSH 0 GTE
    CALLHLL "system" "GetTime" void PUSHGLOBALPAGE PUSH 10 REF MINUS PUSHGLOBALPAGE PUSH 12 REF GTE
    AND
    PUSHGLOBALPAGE PUSH 11 REF
    OR
    JUMP_IF_ZERO story_done
    PUSHGLOBALPAGE PUSH 11 PUSH 0 ASSIGN POP
    PUSHGLOBALPAGE PUSH 9 REF PUSH 3 LT
    JUMP_IF_ZERO story_done
    PUSHGLOBALPAGE PUSH 9 REF PUSH 1 PLUS CALLFUNC "say"
story_done:
    RETURN

; The 3-D layer: part 60 ("PartsEngine" 778) above the backdrop, its
; viewport at the view's lower right, beside the message window, its camera
; above the floor looking along +z and a little down; the arm model of the game's 3-D archive ("code3D.obk",
; made by the build with merel-model and merel-pack: three boxes on a chain
; of three bones) in a skinned instance (kind 2), loaded on the 3-D worker
; and waited for while the model engine steps ("VuzaEngine" 223,
; "ZudodoModelEngine" 0); its sway motion loops (49 with 2), and the layer
; draws at mode 1. It answers whether the motion loaded.
arm_body:
    PUSH 60 PUSH 1 CALLHLL "PartsEngine" "CreateParts3DLayer" void POP
    PUSH 60 PUSH 5 CALLHLL "PartsEngine" "SetPartsZ" void
    PUSHGLOBALPAGE PUSH 13 PUSH 60 PUSH 1 CALLHLL "PartsEngine" "GetParts3DLayerNumber" void ASSIGN POP
    PUSHGLOBALPAGE PUSH 13 REF PUSH 1640 PUSH 600 PUSH 270 PUSH 460 CALLHLL "VuzaEngine" "SetViewport" void POP
    PUSHGLOBALPAGE PUSH 13 REF F_PUSH 270.0 F_PUSH 460.0 F_PUSH 0.1 F_PUSH 100.0 F_PUSH 40.0
    CALLHLL "VuzaEngine" "SetCameraProjection" void POP
    PUSHGLOBALPAGE PUSH 13 REF F_PUSH 0.0 F_PUSH 1.1 F_PUSH -2.1 CALLHLL "VuzaEngine" "SetCameraPosition" void POP
    PUSHGLOBALPAGE PUSH 13 REF F_PUSH -14.0 CALLHLL "VuzaEngine" "SetCameraAngleX" void POP
    PUSHGLOBALPAGE PUSH 13 REF PUSH 1 CALLHLL "VuzaEngine" "SetLayerThreadLoading" void POP
    PUSHGLOBALPAGE PUSH 14 PUSHGLOBALPAGE PUSH 13 REF CALLHLL "VuzaEngine" "CreateInstance" void ASSIGN POP
    PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF PUSH 2 CALLHLL "VuzaEngine" "SetInstanceKind" void POP
    PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF S_PUSH "arm"
    CALLHLL "VuzaEngine" "LoadInstance" void POP
    CALLFUNC "settle"
    PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF S_PUSH "sway"
    CALLHLL "VuzaEngine" "LoadInstanceMotion" void
    CALLFUNC "settle"
    PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF PUSH 2
    CALLHLL "VuzaEngine" "SetInstanceMotionState" void POP
    PUSHGLOBALPAGE PUSH 13 REF PUSH 1 CALLHLL "VuzaEngine" "SetLayerDrawMode" void POP
    RETURN

; Waits while the 3-D layer loads, the model engine stepping the models.
; The window's messages are taken meanwhile, so that a request to end the
; game is not kept waiting for the model.
settle_body:
    PUSHGLOBALPAGE PUSH 13 REF CALLHLL "VuzaEngine" "IsLayerLoading" void
    JUMP_IF_ZERO settled
    CALLHLL "ZudodoModelEngine" "UpdateModels" void POP
    CALLHLL "system" "Peek" void
    PUSH 5 CALLHLL "system" "Sleep" void
    JUMP settle_body
settled:
    RETURN

; One step of the arm: it turns 3 degrees a frame about the upright axis
; (the instance's angle X, function 15), and the model engine moves its
; motion on.
turn_body:
    PUSHGLOBALPAGE PUSH 13 REF PUSHGLOBALPAGE PUSH 14 REF
    PUSHGLOBALPAGE PUSH 15 REF INT_TO_FLOAT F_PUSH 3.0 F_MUL
    CALLHLL "VuzaEngine" "SetInstanceAngleX" void POP
    PUSHGLOBALPAGE PUSH 15 INC
    CALLHLL "ZudodoModelEngine" "UpdateModels" void POP
    RETURN

; The parts' frame. The update takes the player's input since the last
; one, the wheel's notches among it; the input engine counts notches until
; they are cleared, so they are cleared once the update has read them: left
; standing, one notch would move a list again every frame.
update_body:
    PUSH 16 PUSH 16 PUSH 0 F_PUSH 1.0 F_PUSH 1.0 CALLHLL "PartsEngine" "UpdateParts" void
    CALLHLL "IbisInputEngine" "ResetWheel" void
    RETURN

; A scenario line's kind in words, as the ADV engine numbers them.
kind_body:
    PUSHLOCALPAGE PUSH 0 REF PUSH 1 EQUALE
    JUMP_IF_ZERO kind_message
    S_PUSH "a call"
    RETURN
kind_message:
    PUSHLOCALPAGE PUSH 0 REF PUSH 2 EQUALE
    JUMP_IF_ZERO kind_if
    S_PUSH "a message"
    RETURN
kind_if:
    PUSHLOCALPAGE PUSH 0 REF PUSH 3 EQUALE
    JUMP_IF_ZERO kind_open
    S_PUSH "an if"
    RETURN
kind_open:
    PUSHLOCALPAGE PUSH 0 REF PUSH 4 EQUALE
    JUMP_IF_ZERO kind_close
    S_PUSH "a block's start"
    RETURN
kind_close:
    PUSHLOCALPAGE PUSH 0 REF PUSH 5 EQUALE
    JUMP_IF_ZERO kind_none
    S_PUSH "a block's end"
    RETURN
kind_none:
    S_PUSH "no line"
    RETURN

say_body:
    ; Line number `line` of the story in the window, its mark hidden until
    ; it shows whole (no time noted yet); the window tells whether it was
    ; read before.
    PUSHGLOBALPAGE PUSH 9 PUSHLOCALPAGE PUSH 0 REF ASSIGN POP
    PUSHGLOBALPAGE PUSH 10 PUSH -1 ASSIGN POP
    PUSH 12 PUSH 0 CALLHLL "PartsEngine" "SetMessageWindowKeyWaitMarkShow" void
    PUSH 12
    PUSHLOCALPAGE PUSH 0 REF PUSH 1 EQUALE
    JUMP_IF_ZERO say_second
    S_PUSH "\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x41merel\x82\xd6\x81\x42"
    JUMP say_text
say_second:
    PUSHLOCALPAGE PUSH 0 REF PUSH 2 EQUALE
    JUMP_IF_ZERO say_third
    S_PUSH "The story is told here, a character at a time."
    JUMP say_text
say_third:
    S_PUSH "A click, or a little wait, moves it on."
say_text:
    PUSHLOCALPAGE PUSH 0 REF S_PUSH "" PUSH 0 PUSH 0
    CALLHLL "PartsEngine" "SetMessageWindowMessage" void
    RETURN
}
