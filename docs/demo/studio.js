// The page's controls: the preset buttons, the colour and idle switches,
// the drawing studio (16-line grid, its 8-line form, up to 10 frames, live
// preview, save to C:, downloads) and the package links.  A design's 8-line
// forms come from frame8.wasm, which the build makes from common/frame8.h:
// the same rule as KESTLAN's and curtool's, not a copy of it.
const MAX_FRAMES = 10;                  // VORTEL shows the first 10 frames of a file
const CELL = 22;                        // grid pixels on the page
const TICK_MS = 1000 / 18.2;
const VGA = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
             "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"];
const COLOUR_NAMES = ["the cell's own colours", "blue", "green", "cyan", "red", "magenta", "brown",
                      "light grey", "dark grey", "light blue", "light green", "light cyan", "light red",
                      "light magenta", "yellow", "white"];

const $ = (id) => document.getElementById(id);
const getJson = async (name) => (await fetch(name)).json();

async function loadRule() {
    const { instance } = await WebAssembly.instantiate(await (await fetch("frame8.wasm")).arrayBuffer(), {});
    const rule = instance.exports;
    return (rows16) => {
        const memory = new Uint8Array(rule.memory.buffer);
        memory.set(rows16, rule.rows16());
        rule.derive();
        return memory.slice(rule.rows8(), rule.rows8() + 8);
    };
}

// The cursor file: the count, every 16-line frame, then every 8-line frame.
export function cursorFile(frames, derive8) {
    const bytes = new Uint8Array(1 + 24 * frames.length);
    bytes[0] = frames.length;
    frames.forEach((rows, f) => {
        bytes.set(rows, 1 + 16 * f);
        bytes.set(derive8(rows), 1 + 16 * frames.length + 8 * f);
    });
    return bytes;
}

// The cursor text that curtool builds (docs/cursor-text.md); the 8-line forms are left to the rule.
export function cursorText(name, frames) {
    const lines = [`; ${name}: drawn on VORTEL's browser page`];
    frames.forEach((rows, f) => {
        lines.push("", `frame ${f + 1}`);
        for (const r of rows)
            lines.push(Array.from({ length: 8 }, (_, x) => (r & (0x80 >> x) ? "#" : ".")).join(""));
    });
    return lines.join("\n") + "\n";
}

function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function drawRows(canvas, rows, scale, lit = "#aaaaaa", dark = "#000000", lines = false) {
    const ctx = canvas.getContext("2d");
    ctx.fillStyle = dark;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = lit;
    rows.forEach((r, y) => {
        for (let x = 0; x < 8; x++)
            if (r & (0x80 >> x))
                ctx.fillRect(x * scale, y * scale, scale, scale);
    });
    if (lines) {
        ctx.strokeStyle = "#333333";
        ctx.lineWidth = 1;
        for (let x = 0; x <= 8; x++) {
            ctx.beginPath();
            ctx.moveTo(x * scale + 0.5, 0);
            ctx.lineTo(x * scale + 0.5, canvas.height);
            ctx.stroke();
        }
        for (let y = 0; y <= rows.length; y++) {
            ctx.beginPath();
            ctx.moveTo(0, y * scale + 0.5);
            ctx.lineTo(canvas.width, y * scale + 0.5);
            ctx.stroke();
        }
    }
}

function framesOf(bytes) {
    const n = Math.min(bytes[0], MAX_FRAMES);
    return Array.from({ length: n }, (_, f) => bytes.slice(1 + 16 * f, 17 + 16 * f));
}

export async function startStudio(vk) {
    const [derive8, presets, packages] = await Promise.all([loadRule(), getJson("presets.json"),
                                                            getJson("packages.json")]);
    const needDos = [];                 // controls that type into DOS, enabled once the prompt is there
    const status = $("status");

    // ---- presets, colour, idle ----
    for (const { name, description } of presets) {
        const b = document.createElement("button");
        b.textContent = name.replace(/\.CUR$/, "");
        b.title = `VORTEL ${name}: ${description}`;
        b.dataset.preset = name;
        b.addEventListener("click", () => {
            $("preset-description").textContent = `VORTEL ${name}: ${description}`;
            vk.vortel("", name);
        });
        $("preset-buttons").append(b);
        needDos.push(b);
        const o = document.createElement("option");
        o.value = name;
        o.textContent = name;
        $("start-from").append(o);
    }
    VGA.forEach((colour, n) => {
        const b = document.createElement("button");
        b.className = "swatch" + (n === 0 ? " own" : "");
        b.style.background = n === 0 ? "" : colour;
        b.title = `VORTEL /C:${n}: ${n === 0 ? "the cursor in the colours of the cell it is on" : COLOUR_NAMES[n]}`;
        b.dataset.colour = n;
        b.textContent = n;
        b.style.color = n === 0 || n >= 7 && n !== 8 && n !== 9 ? "#000" : "#fff";
        b.addEventListener("click", () => vk.vortel(`/C:${n}`));
        $("colours").append(b);
        needDos.push(b);
    });
    $("idle").addEventListener("change", () => vk.vortel($("idle").checked ? "/I" : "/I:0"));
    needDos.push($("idle"));

    // ---- the design ----
    let frames = [new Uint8Array(16)];
    let at = 0;
    const grid = $("grid"), grid8 = $("grid8");
    grid.width = 8 * CELL;
    grid.height = 16 * CELL;
    grid8.width = 8 * CELL;
    grid8.height = 8 * CELL;

    function render() {
        drawRows(grid, frames[at], CELL, "#e8e8e8", "#101010", true);
        drawRows(grid8, derive8(frames[at]), CELL, "#e8e8e8", "#101010", true);
        const strip = $("strip");
        strip.replaceChildren(...frames.map((rows, f) => {
            const c = document.createElement("canvas");
            c.width = 32;
            c.height = 64;
            c.className = f === at ? "chosen" : "";
            c.title = `frame ${f + 1}`;
            c.dataset.frame = f;
            drawRows(c, rows, 4);
            c.addEventListener("click", () => { at = f; render(); });
            return c;
        }));
        $("frame-count").textContent = `frame ${at + 1} of ${frames.length}`;
        $("add-frame").disabled = $("copy-frame").disabled = frames.length >= MAX_FRAMES;
        $("delete-frame").disabled = frames.length <= 1;
    }

    // Drawing: a press sets or clears the pixel under it; dragging paints the same value.
    let painting = null;
    function paint(e) {
        const r = grid.getBoundingClientRect();
        const x = Math.floor((e.clientX - r.left) / (r.width / 8));
        const y = Math.floor((e.clientY - r.top) / (r.height / 16));
        if (x < 0 || x > 7 || y < 0 || y > 15)
            return;
        const bit = 0x80 >> x;
        if (painting === null)
            painting = !(frames[at][y] & bit);
        frames[at][y] = painting ? frames[at][y] | bit : frames[at][y] & ~bit;
        render();
    }
    grid.addEventListener("pointerdown", (e) => { painting = null; grid.setPointerCapture(e.pointerId); paint(e); });
    grid.addEventListener("pointermove", (e) => { if (e.buttons && painting !== null) paint(e); });
    grid.addEventListener("pointerup", () => { painting = null; });

    $("add-frame").addEventListener("click", () => { frames.splice(++at, 0, new Uint8Array(16)); render(); });
    $("copy-frame").addEventListener("click", () => { frames.splice(at + 1, 0, frames[at].slice()); at++; render(); });
    $("delete-frame").addEventListener("click", () => {
        frames.splice(at, 1);
        at = Math.min(at, frames.length - 1);
        render();
    });
    $("clear-frame").addEventListener("click", () => { frames[at].fill(0); render(); });
    $("start-from").addEventListener("change", () => {
        const name = $("start-from").value;
        frames = name ? framesOf(vk.files.get(name)) : [new Uint8Array(16)];
        at = 0;
        $("start-from").value = "";
        render();
    });

    // The preview plays the frames at VORTEL's pace, a frame a timer tick.
    let shown = 0;
    setInterval(() => {
        shown = (shown + 1) % frames.length;
        drawRows($("preview16"), frames[shown % frames.length], 6);
        drawRows($("preview8"), derive8(frames[shown % frames.length]), 6);
    }, TICK_MS);

    function fileName() {
        const stem = $("cur-name").value.trim().toUpperCase().replace(/\.CUR$/, "");
        if (!/^[A-Z0-9_-]{1,8}$/.test(stem)) {
            status.textContent = "A DOS name: 1 to 8 letters, digits, _ or -.";
            return null;
        }
        return stem + ".CUR";
    }
    $("save").addEventListener("click", async () => {
        const name = fileName();
        if (!name)
            return;
        const bytes = cursorFile(frames, derive8);
        status.textContent = `Writing ${name} onto C: ...`;
        await vk.writeFile(name, bytes);
        await vk.vortel("", name);
        status.textContent = `${name} is on C: and VORTEL has it (${frames.length} frame${frames.length > 1 ? "s" : ""}).`;
    });
    needDos.push($("save"));
    $("download-cur").addEventListener("click", () => {
        const name = fileName();
        if (name)
            download(name, cursorFile(frames, derive8), "application/octet-stream");
    });
    $("download-text").addEventListener("click", () => {
        const name = fileName();
        if (name)
            download(name.toLowerCase() + ".txt", cursorText(name, frames), "text/plain");
    });

    // ---- the packages ----
    for (const { file, title, bytes } of packages) {
        const li = document.createElement("li");
        const a = document.createElement("a");
        a.href = file;
        a.download = file;
        a.textContent = file;
        li.append(a, ` (${Math.round(bytes / 1024)} KB): ${title}`);
        $("packages").append(li);
    }
    if (!packages.length)
        $("packages").textContent = "No package was built with this page (cmake --build build --target package).";

    for (const c of needDos)
        c.disabled = true;
    render();
    return {
        async dosReady() {
            while (!vk.output.includes("KESTLAN designs your own"))
                await new Promise((r) => setTimeout(r, 200));
            for (const c of needDos)
                c.disabled = false;
            document.body.classList.add("dos-ready");
        },
    };
}
