// The page's DOS side: boots js-dos's player on DOSBox-X with drive C: from
// drive/ and VORTEL installed by the autoexec; types into DOS what the
// visitor types and the commands the buttons give; and keeps the close-up,
// the cell under VORTEL's cursor taken from the emulator's own frames and
// drawn 16 times as large.  Everything comes from this page's own folder.
//
// For the studio (studio.js) and for tests, window.vk holds the emulator's
// command interface once it runs (ci), the console text so far (output),
// the files of C: (files), the cursor cell the close-up shows (cell),
// the number of commands not yet typed to the end (pending), how often
// the emulator had to be started again (restarts), and run(), vortel() and
// writeFile().
import { startStudio } from "./studio.js";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const getJson = async (name) => (await fetch(name)).json();

// ---- keys ----------------------------------------------------------------
// DOS gets each character as the visitor's keyboard produced it, not the
// key it sits on: js-dos passes key positions on, so a character that needs
// Shift arrived without it when Shift had not been sent as a key of its own
// (lower case, ';' for ':'), and a keyboard other than the US one gave other
// characters.  Here each typed character becomes the US key that gives it in
// DOS, with Shift pressed round it when it needs Shift; Shift, Caps Lock and
// AltGr themselves never reach DOS, except that Shift is held round a key
// that is not a character (Shift+Tab, Shift+arrows).  Everything else (Enter,
// arrows, function keys, Ctrl and Alt combinations) js-dos passes on itself.
const KEY_SHIFT = 340, KEY_ENTER = 257;
const MODIFIERS_KEPT = ["Shift", "CapsLock", "AltGraph"];
const US_KEYS = (() => {
    const keys = { " ": [32, false], "\r": [KEY_ENTER, false], "\n": [KEY_ENTER, false] };
    for (let i = 0; i < 26; i++) {
        keys[String.fromCharCode(97 + i)] = [65 + i, false];
        keys[String.fromCharCode(65 + i)] = [65 + i, true];
    }
    for (let i = 0; i < 10; i++) {
        keys[String(i)] = [48 + i, false];
        keys[")!@#$%^&*("[i]] = [48 + i, true];
    }
    for (const [plain, shifted, code] of [["-", "_", 45], ["=", "+", 61], ["[", "{", 91], ["]", "}", 93],
                                          ["\\", "|", 92], [";", ":", 59], ["'", "\"", 39], [",", "<", 44],
                                          [".", ">", 46], ["/", "?", 47], ["`", "~", 96]]) {
        keys[plain] = [code, false];
        keys[shifted] = [code, true];
    }
    return keys;
})();

function pressChar(ci, ch) {
    const key = US_KEYS[ch];
    if (!key || !ci)
        return;
    const [code, shift] = key;
    if (shift)
        ci.sendKeyEvent(KEY_SHIFT, true);
    ci.sendKeyEvent(code, true);
    ci.sendKeyEvent(code, false);
    if (shift)
        ci.sendKeyEvent(KEY_SHIFT, false);
}

function takesText(target) {
    const tag = target?.tagName;
    return tag === "TEXTAREA" || tag === "SELECT" || target?.isContentEditable ||
           (tag === "INPUT" && !["button", "checkbox", "radio", "submit", "reset"].includes(target.type));
}

function installKeyboard() {
    const ours = new Set();            // keys whose press went to DOS as a character
    const shiftedRound = new Set();    // keys sent with Shift held round them
    const swallow = (e) => { e.stopImmediatePropagation(); e.preventDefault(); };
    window.addEventListener("keydown", (e) => {
        const ci = window.vk?.ci;
        if (!ci || takesText(e.target))
            return;
        if (MODIFIERS_KEPT.includes(e.key))
            return swallow(e);
        const altGr = e.getModifierState && e.getModifierState("AltGraph");
        if (e.key.length === 1 && (altGr || (!e.ctrlKey && !e.altKey && !e.metaKey))) {
            swallow(e);
            ours.add(e.code);
            pressChar(ci, e.key);
            return;
        }
        if (e.shiftKey && !shiftedRound.has(e.code)) {
            shiftedRound.add(e.code);
            ci.sendKeyEvent(KEY_SHIFT, true);
        }
    }, true);
    window.addEventListener("keyup", (e) => {
        const ci = window.vk?.ci;
        if (!ci || takesText(e.target))
            return;
        if (MODIFIERS_KEPT.includes(e.key) || ours.delete(e.code))
            return swallow(e);
        if (shiftedRound.delete(e.code))
            setTimeout(() => ci.sendKeyEvent(KEY_SHIFT, false), 0);    // after js-dos has let the key go
    }, true);
}

// Commands from the buttons are typed at the prompt as a visitor would type
// them, one after the other.  Each starts with a blank: DOSBox-X's shell can
// drop the first key typed while it still finishes the command before.
let typing = Promise.resolve();
function run(line) {
    window.vk.pending++;
    const done = typing.then(async () => {
        const ci = window.vk.ci;
        for (const ch of " " + line + "\r") {
            pressChar(ci, ch);
            await sleep(30);
        }
        await sleep(700);
    }).finally(() => { window.vk.pending--; });
    typing = done.catch(() => {});
    return done;
}

// A file onto C:, with the machine paused meanwhile: file-system calls that
// land in the middle of the emulated instruction stream have crashed
// DOSBox-X's WebAssembly.
async function writeFile(name, bytes) {
    const ci = window.vk.ci;
    if (!ci)
        throw new Error("DOS is not running");
    ci.pause();
    try {
        await sleep(50);
        await ci.fsWriteFile(name, bytes.slice());
    } finally {
        ci.resume();
    }
    window.vk.files.set(name.toUpperCase(), bytes);
}

// ---- the close-up ----------------------------------------------------------
// The emulator's frames show pixels, not characters, so the cursor's cell
// is found by what changes: VORTEL rewrites its cell on every tick, and a
// cell that keeps changing is the cursor.  Where the page knows the frames
// VORTEL has (a preset, a design saved from the page, a cursor file named in
// a typed VORTEL command), a changed cell that shows one of them wins, and
// the cursor's cell, while it shows them unchanged, gives way only to such a
// cell further on.
const COLS = 80, ROWS = 25, ZOOM = 16;

// The design in VORTEL, as the page knows it: 16-line and 8-line frames, or null (not known), and the
// cursor file it came from (null: the built-in animation).
let design = null, cursorFile = null;
function showDesign(bytes) {
    if (!bytes || bytes.length < 1 + 24 * bytes[0] || bytes[0] === 0) {
        design = null;
        return;
    }
    const n = Math.min(bytes[0], 10);
    const rows16 = [], rows8 = [];
    for (let f = 0; f < n; f++) {
        rows16.push(bytes.slice(1 + 16 * f, 17 + 16 * f));
        rows8.push(bytes.slice(1 + 16 * bytes[0] + 8 * f, 9 + 16 * bytes[0] + 8 * f));
    }
    design = { rows16, rows8 };
}

// What a VORTEL command line does to the frames: every start that finds the resident copy sends it frames,
// the last cursor file's or the built-in ones, unless an option that ends the run comes first.
function followVortelWords(words) {
    let file = null;
    for (const w of words.trim().split(/\s+/).filter(Boolean)) {
        if (/^(\/(OFF|ON|S|U|H|\?)|\?)/i.test(w))
            return;
        if (!w.startsWith("/"))
            file = w.toUpperCase();
    }
    cursorFile = file;
    showDesign(window.vk.files.get(file ?? "BUILTIN.CUR") ?? null);
}

// A VORTEL command typed at the prompt: it shows in the console text.
let unfinishedLine = "";
function followTypedCommands(text) {
    const lines = (unfinishedLine + text).split("\n");
    unfinishedLine = lines.pop();
    for (const m of lines.join("\n").matchAll(/>\s*VORTEL\b([^\r\n]*)/gi))
        followVortelWords(m[1]);
}

// A VORTEL command from a button.  Options alone keep the cursor file VORTEL has (it would otherwise go
// back to the built-in frames).
function vortel(words, file = cursorFile) {
    const line = file ? `${words} ${file}`.trim() : words;
    followVortelWords(line);
    return run(`VORTEL ${line}`);
}

// The close-up; attach(ci) has it follow the emulator's frames.
function closeUp() {
    const zoom = document.getElementById("zoom");
    const where = document.getElementById("zoom-where");
    const ctx = zoom.getContext("2d");
    let ci = null, frame = null, channels = 3, previous = null;
    let current = null;                 // row * COLS + column
    const changes = new Map();          // cell -> times it changed in the last two seconds

    function geometry() {
        const width = ci.width(), height = ci.height();
        return { width, height, cw: Math.floor(width / COLS), ch: Math.floor(height / ROWS) };
    }
    const pixel = (g, x, y) => {
        const i = (y * g.width + x) * channels;
        return (frame[i] << 16) | (frame[i + 1] << 8) | frame[i + 2];
    };

    // The cell's lit pixels, one byte a scan line (bit 7 the leftmost): those not in the background
    // colour, which the ninth column of a 9-dot cell shows for every character but line drawing.
    function litRows(g, cell) {
        const x0 = (cell % COLS) * g.cw, y0 = Math.floor(cell / COLS) * g.ch;
        const background = pixel(g, x0 + g.cw - 1, y0);
        const rows = [];
        for (let y = 0; y < g.ch; y++) {
            let bits = 0;
            for (let x = 0; x < 8; x++)
                if (pixel(g, x0 + x, y0 + y) !== background)
                    bits |= 0x80 >> x;
            rows.push(bits);
        }
        return rows;
    }

    // Whether the cell shows one of the design's frames (lit pixels may be added by the covered
    // character), or, exactly, the moment VORTEL went from one frame to the next while the emulator
    // drew the screen: one frame's rows above some line, the next one's below it.
    function showsDesign(g, cell) {
        if (!design)
            return false;
        const frames = g.ch === 16 ? design.rows16 : g.ch === 8 ? design.rows8 : null;
        if (!frames)
            return false;
        const lit = litRows(g, cell);
        if (frames.some((f) => f.some((r) => r) && f.every((r, y) => (lit[y] & r) === r)))
            return true;
        return lit.some((r) => r) && frames.some((f, i) => {
            const next = frames[(i + 1) % frames.length];
            for (let split = 1; split < g.ch; split++)
                if (lit.every((r, y) => r === (y < split ? f[y] : next[y])))
                    return true;
            return false;
        });
    }

    function changedCells(g) {
        const cells = new Set();
        const a = new Uint32Array(frame.buffer, frame.byteOffset, frame.length >> 2);
        const b = new Uint32Array(previous.buffer, 0, previous.length >> 2);
        for (let w = 0; w < a.length; w++) {
            if (a[w] === b[w])
                continue;
            for (let k = 0; k < 4; k++) {
                const byte = 4 * w + k;
                if (frame[byte] !== previous[byte]) {
                    const p = Math.floor(byte / channels);
                    const x = p % g.width, y = Math.floor(p / g.width);
                    cells.add(Math.floor(y / g.ch) * COLS + Math.floor(x / g.cw));
                }
            }
        }
        return cells;
    }

    function follow(g) {
        if (!previous || previous.length !== frame.length || frame.byteOffset % 4) {
            previous = frame.slice();
            return;
        }
        const changed = changedCells(g);
        previous.set(frame);
        if (changed.size === 0)
            return;
        const now = performance.now();
        for (const cell of changed)
            changes.set(cell, [...(changes.get(cell) ?? []).filter((t) => now - t < 2000), now]);
        // Of cells alike, the last in reading order: VORTEL's banner shows two more copies of the
        // cursor character, but above the cursor.  A cursor cell that is unchanged and still shows the
        // design gives way only to one further on (the cursor has not left it: the cell it leaves
        // changes; and the emulator may draw the screen while VORTEL changes the glyph, so that cells
        // above change a frame before cells below).
        const last = (cells) => cells.reduce((a, b) => Math.max(a, b));
        let matching = [...changed].filter((c) => showsDesign(g, c));
        if (current !== null && !changed.has(current) && showsDesign(g, current)) {
            matching = matching.filter((c) => c > current);
            if (!matching.length)
                return;
        }
        if (matching.length) {
            current = last(matching);
            return;
        }
        const animated = [...changed].filter((c) => changes.get(c).length > 1);
        current = last(animated.length ? animated : [...changed]);
    }

    function draw(g) {
        if (current === null)
            return;
        const x0 = (current % COLS) * g.cw, y0 = Math.floor(current / COLS) * g.ch;
        for (let y = 0; y < g.ch; y++)
            for (let x = 0; x < g.cw; x++) {
                const v = pixel(g, x0 + x, y0 + y);
                ctx.fillStyle = "#" + v.toString(16).padStart(6, "0");
                ctx.fillRect(x * ZOOM, y * ZOOM, ZOOM, ZOOM);
            }
        window.vk.cell = { row: Math.floor(current / COLS), column: current % COLS };
        where.textContent = `row ${window.vk.cell.row + 1}, column ${window.vk.cell.column + 1}`;
    }

    setInterval(() => {
        if (!ci || !frame)
            return;
        const g = geometry();
        if (g.cw < 8 || g.ch < 8 || g.width * g.height * channels !== frame.length)
            return;
        zoom.width = g.cw * ZOOM;
        zoom.height = g.ch * ZOOM;
        follow(g);
        draw(g);
    }, 40);

    return {
        attach(emulator) {
            ci = emulator;
            frame = previous = current = null;
            changes.clear();
            ci.events().onFrame((rgb, rgba) => {
                if (ci !== emulator)
                    return;
                frame = rgb ?? rgba;
                channels = rgb ? 3 : 4;
            });
        },
    };
}

// ---- start -----------------------------------------------------------------
(async () => {
    const names = await getJson("files.json");
    const files = new Map(await Promise.all(names.map(async (name) =>
        [name, new Uint8Array(await (await fetch("drive/" + name)).arrayBuffer())])));
    for (const [name, bytes] of JSON.parse(sessionStorage.getItem("vk-written") ?? "[]"))
        files.set(name, Uint8Array.from(bytes));
    window.vk = { ci: null, output: "", files, cell: null, pending: 0, run, vortel, writeFile,
                  restarts: Number(sessionStorage.getItem("vk-restarts") ?? 0) };
    installKeyboard();
    const started = startStudio(window.vk);

    const dosboxConf = [
        "[sdl]", "autolock=false",
        "[dosbox]", "machine=svga_s3", "startbanner=false",
        "[cpu]", "cycles=auto",
        "[dos]", "umb=false", "keyboardlayout=none",
        // Output to NUL instead of a CLS after it: the shell's CLS is where DOSBox-X's WebAssembly has been
        // seen to die now and then (docs/dosboxx.md).
        "[autoexec]", "@echo off", "mount c . > NUL", "c:", "VORTEL > NUL", "echo.",
        "echo  VORTEL is resident. Try: DIR  VORTEL /C:14  VORTEL /OFF  VORTEL /ON  VORTEL /?",
        "echo  Cursor presets: DIR *.CUR, then VORTEL NAME.CUR.  KESTLAN designs your own.",
        "echo.",
    ].join("\n") + "\n";
    const screen = document.getElementById("dos");
    const view = closeUp();

    function boot() {
        window.vk.output = unfinishedLine = "";
        cursorFile = null;
        showDesign(files.get("BUILTIN.CUR"));
        Dos(screen, {
            pathPrefix: "js-dos/emulators/",
            backend: "dosboxX",
            backendLocked: true,
            autoStart: true,
            countDownStart: 0,
            dosboxConf,
            // Copies: the emulator takes over (detaches) the buffers it is given.  The files written
            // onto C: since the page was opened are there again after a restart.
            initFs: [...files].map(([path, contents]) => ({ path, contents: contents.slice() })),
            onEvent: (event, ci) => {
                if (event !== "ci-ready")
                    return;
                window.vk.ci = ci;
                ci.events().onStdout((text) => {
                    window.vk.output += text;
                    followTypedCommands(text);
                });
                // The close-up starts once the autoexec is through: while DOS boots it has nothing
                // to show, and the page leaves the emulator the time.
                started.then((studio) => studio.dosReady()).then(() => view.attach(ci));
            },
        });
    }

    // DOSBox-X's WebAssembly dies now and then with "unreachable" (inside the console device's
    // writes, at the shell's start as well as later; docs/dosboxx.md).  The page then loads itself
    // again, keeping the files written onto C: meanwhile, and says so (vk.restarts counts it).
    function restart(reason) {
        if (!/unreachable/i.test(String(reason)) || window.vk.restarting)
            return;
        window.vk.restarting = true;
        const written = [...files].filter(([name]) => !names.includes(name))
            .map(([name, bytes]) => [name, Array.from(bytes)]);
        sessionStorage.setItem("vk-written", JSON.stringify(written));
        sessionStorage.setItem("vk-restarts", String(window.vk.restarts + 1));
        sessionStorage.setItem("vk-reason", String(reason).split("\n")[0]);
        location.reload();
    }
    window.addEventListener("error", (e) => restart(e.error ?? e.message));
    window.addEventListener("unhandledrejection", (e) => restart(e.reason));
    if (window.vk.restarts)
        document.getElementById("dos-note").textContent = `DOSBox-X stopped (${sessionStorage.getItem("vk-reason")}) ` +
            `and the page started it again (${window.vk.restarts} time${window.vk.restarts > 1 ? "s" : ""}).`;
    boot();
})();
