// The browser page in headless Chromium (Debian's chromium, driven through
// the DevTools protocol by puppeteer-core), used as a visitor uses it: it
// boots DOS with VORTEL resident; typed keys reach DOS as typed; VORTEL's
// cursor animates in its cell only; a preset button loads the preset and the
// close-up shows its frames; the colour switch colours the cursor; frames
// drawn on the grid and saved are what VORTEL draws in the emulator; the
// downloaded .CUR is what `curtool build` makes of the same design; the
// package links serve the build's ZIPs.  Nothing may be fetched from outside
// the page's own server.
//
//   node --test tests/demo/page_test.mjs       (VK_DEMO_PICTURE=FILE.png also saves the page)
// VK_DEMO_DIR names the page's folder (default build/demo), VK_CURTOOL the
// curtool binary (default build/tools/curtool/curtool).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { serve } from "../../docs/demo/serve.mjs";

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const SITE = process.env.VK_DEMO_DIR ?? path.join(REPO, "build", "demo");
const CURTOOL = process.env.VK_CURTOOL ?? path.join(REPO, "build", "tools", "curtool", "curtool");
const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";
const CELL_W = 9, CELL_H = 16;          // DOSBox-X's VGA text mode: 720 x 400, 80 x 25 cells
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, seconds, detail = async () => "") {
    const end = Date.now() + seconds * 1000;
    for (;;) {
        // The page loads itself again when DOSBox-X's WebAssembly dies: meanwhile there is nothing to ask.
        const v = await Promise.resolve().then(fn).catch((e) => {
            if (/context was destroyed|navigation|Target closed/i.test(e.message))
                return false;
            throw e;
        });
        if (v)
            return v;
        if (Date.now() > end)
            throw new Error(`timed out waiting for ${what}${await detail()}`);
        await sleep(100);
    }
}

// The emulator's own frame (not the scaled canvas), as RGBA bytes.
async function screen(page) {
    const shot = await page.evaluate(async () => {
        const img = await window.vk.ci.screenshot();
        return { width: img.width, height: img.height, data: Array.from(img.data) };
    });
    return { ...shot, data: Uint8Array.from(shot.data) };
}

// The cells (row * 80 + column) in which two frames differ.
function changedCells(a, b) {
    const cells = new Set();
    for (let y = 0; y < a.height; y++)
        for (let x = 0; x < a.width; x++) {
            const i = (y * a.width + x) * 4;
            if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2])
                cells.add(Math.floor(y / CELL_H) * 80 + Math.floor(x / CELL_W));
        }
    return [...cells];
}

// A cell's lit pixels, a byte a scan line (bit 7 leftmost): those not in the colour of its ninth
// column, which shows the background for every character but line drawing.
function cellRows(shot, cell) {
    const x0 = (cell % 80) * CELL_W, y0 = Math.floor(cell / 80) * CELL_H;
    const colour = (x, y) => {
        const i = (y * shot.width + x) * 4;
        return (shot.data[i] << 16) | (shot.data[i + 1] << 8) | shot.data[i + 2];
    };
    const background = colour(x0 + 8, y0);
    return Array.from({ length: CELL_H }, (_, y) => {
        let bits = 0;
        for (let x = 0; x < 8; x++)
            if (colour(x0 + x, y0 + y) !== background)
                bits |= 0x80 >> x;
        return bits;
    });
}

// The same of the close-up canvas: one sample in the middle of each zoomed pixel.
function zoomRows(page) {
    return page.evaluate(() => {
        const c = document.getElementById("zoom");
        const zoom = c.width / 9;
        const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        const colour = (x, y) => {
            const i = ((y * zoom + zoom / 2) * c.width + x * zoom + zoom / 2) * 4;
            return (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        };
        return Array.from({ length: c.height / zoom }, (_, y) => {
            let bits = 0;
            for (let x = 0; x < 8; x++)
                if (colour(x, y) !== colour(8, 0))
                    bits |= 0x80 >> x;
            return bits;
        });
    });
}

function curFrames16(bytes) {
    return Array.from({ length: bytes[0] }, (_, f) => Array.from(bytes.subarray(1 + 16 * f, 17 + 16 * f)));
}

const key = (rows) => rows.map((r) => r.toString(16).padStart(2, "0")).join("");

// Frame i of an animation, or the picture of the moment VORTEL changed the glyph from frame i to
// the next while the emulator drew the screen: frame i's rows above some line, the next's below it.
function frameShown(rows, frames) {
    const exact = frames.findIndex((f) => key(f) === key(rows));
    if (exact >= 0)
        return { frame: exact };
    for (let i = 0; i < frames.length; i++) {
        const next = frames[(i + 1) % frames.length];
        for (let split = 1; split < 16; split++)
            if (rows.every((r, y) => r === (y < split ? frames[i][y] : next[y])))
                return { frame: i, torn: true };
    }
    return null;
}

// The two frames the test draws: an L in the outer rows (its 8-line form is squeezed) and a
// diagonal in rows 4 to 11 (its 8-line form is those rows as they are).
const DRAWN = [
    [...Array(15).fill(0x80), 0xff],
    [0, 0, 0, 0, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0, 0, 0, 0],
];
const asText = (frames) => frames.map((rows, f) =>
    `frame ${f + 1}\n` + rows.map((r) => [...Array(8)].map((_, x) => (r & (0x80 >> x) ? "#" : ".")).join("")).join("\n")
).join("\n\n") + "\n";

test("the cursor studio: typed keys, a preset up close, a drawn cursor in VORTEL, its downloads",
     { skip: !fs.existsSync(CHROMIUM) && `no ${CHROMIUM}` }, async (t) => {
    const server = await serve(0, SITE);
    const base = `http://127.0.0.1:${server.address().port}`;
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "vk-page-"));
    const downloads = path.join(scratch, "downloads");
    fs.mkdirSync(downloads);
    const browser = await puppeteer.launch({
        executablePath: CHROMIUM,
        headless: true,
        args: ["--no-sandbox", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", `--user-data-dir=${path.join(scratch, "profile")}`],
    });
    const outside = [];
    try {
        const page = await browser.newPage();
        await page.setViewport({ width: 1180, height: 1800 });
        const cdp = await browser.target().createCDPSession();
        await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
        await page.setRequestInterception(true);
        page.on("request", (req) => {
            if (req.url().startsWith(base) || req.url().startsWith("data:") || req.url().startsWith("blob:")) {
                req.continue();
            } else {
                outside.push(req.url());
                req.abort();
            }
        });
        const errors = [];
        page.on("pageerror", (e) => errors.push((e.stack ?? e.message).slice(0, 800)));
        const output = () => page.evaluate(() => window.vk?.output ?? "");
        const console = async () => `; console: ${JSON.stringify(await output())}; page errors: ${JSON.stringify(errors)}`;
        await page.goto(`${base}/`);

        await until("the DOS prompt and the page's buttons",
                    () => page.evaluate(() => document.body.classList.contains("dos-ready")), 90, console);
        // The shell's prompt reaches the console stream only with the next command line.
        await sleep(1000);

        // Typed as a visitor types: capitals, ':' and '\' reach DOS as they are.
        await page.click("#dos canvas").catch(() => page.click("#dos"));
        await page.keyboard.type("ECHO Typed:\\Keys", { delay: 60 });
        await page.keyboard.press("Enter");
        await until("the typed command's output",
                    async () => (await output()).includes("C:\\>ECHO Typed:\\Keys\r\nTyped:\\Keys"), 20, console);
        await sleep(500);

        // Two frames a few ticks apart: the animation moves on, nothing else changes.
        let cells = [];
        for (let attempt = 0; attempt < 10 && cells.length === 0; attempt++) {
            const a = await screen(page);
            await sleep(170);
            cells = changedCells(a, await screen(page));
        }
        assert.equal(cells.length, 1, `changed cells ${JSON.stringify(cells)}`);
        const row = Math.floor(cells[0] / 80), col = cells[0] % 80;
        assert.ok(row > 0 && col === 4, `the changed cell (row ${row}, column ${col}) is after a C:\\> prompt`);

        // A preset: the close-up shows its frames, one after the other, on the prompt's cell.
        const spinner = curFrames16(fs.readFileSync(path.join(SITE, "drive", "SPINNER.CUR")));
        await page.click('[data-preset="SPINNER.CUR"]');
        await until("the preset's command", async () => (await output()).includes("C:\\> VORTEL SPINNER.CUR"),
                    20, console);
        await until("the command typed", () => page.evaluate(() => window.vk.pending === 0), 20);
        await sleep(1000);
        const seen = new Set();
        for (let i = 0; i < 30; i++) {
            const rows = await zoomRows(page);
            const shown = frameShown(rows, spinner);
            assert.ok(shown, `the close-up shows ${key(rows)}, no SPINNER frame`);
            if (!shown.torn)
                seen.add(shown.frame);
            await sleep(37);
        }
        assert.ok(seen.size >= 4, `the close-up went through ${seen.size} of SPINNER's frames`);
        assert.equal((await page.evaluate(() => window.vk.cell)).column, 4);

        // The colour and idle switches type their commands, with the cursor file VORTEL has; the
        // close-up shows the cursor in yellow, and still SPINNER's frames.
        await page.click('[data-colour="14"]');
        await page.click("#idle");
        await until("the switches' commands", async () =>
                    /VORTEL \/C:14 SPINNER\.CUR\r\n[\s\S]*VORTEL \/I SPINNER\.CUR\r\n/.test(await output()),
                    20, console);
        await until("the commands typed", () => page.evaluate(() => window.vk.pending === 0), 20);
        const zoomColours = () => page.evaluate(() => {
            const c = document.getElementById("zoom");
            const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
            const seen = new Set();
            for (let i = 0; i < data.length; i += 4)
                seen.add(((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16).padStart(6, "0"));
            return [...seen].sort().join(" ");
        });
        await until("the cursor in yellow in the close-up", async () => await zoomColours() === "000000 ffff55", 5,
                    async () => `; its colours: ${await zoomColours()}`);
        assert.ok(frameShown(await zoomRows(page), spinner), "SPINNER's frames after the switches");

        // Two frames drawn on the grid: a drag for the L, clicks for the diagonal.
        const grid = await (await page.$("#grid")).boundingBox();
        const at = (x, y) => [grid.x + (x + 0.5) * grid.width / 8, grid.y + (y + 0.5) * grid.height / 16];
        await page.mouse.move(...at(0, 0));
        await page.mouse.down();
        await page.mouse.move(...at(0, 15), { steps: 20 });
        await page.mouse.move(...at(7, 15), { steps: 12 });
        await page.mouse.up();
        await page.click("#add-frame");
        for (let r = 4; r < 12; r++)
            await page.mouse.click(...at(r - 4, r));
        await page.$eval("#cur-name", (e) => { e.value = ""; });
        await page.type("#cur-name", "mine2");

        // Saved: VORTEL draws both frames at the prompt (and in its banner's two cursor cells).
        await page.click("#save");
        await until("the design saved and loaded", () => page.evaluate(() =>
            document.getElementById("status").textContent.includes("VORTEL has it")), 30, console);
        await sleep(500);
        const drawnAt = new Map(DRAWN.map((f) => [key(f), new Set()]));
        for (let i = 0; i < 20; i++) {
            const shot = await screen(page);
            for (let cell = 0; cell < 80 * 25; cell++) {
                const k = key(cellRows(shot, cell));
                if (drawnAt.has(k))
                    drawnAt.get(k).add(cell % 80);
            }
            await sleep(40);
        }
        for (const [k, columns] of drawnAt)
            assert.ok(columns.has(4), `frame ${k} at the prompt's cursor cell (seen in columns ${[...columns]})`);

        // The downloads: the .CUR is what curtool builds from the same design, and from the page's text.
        await page.click("#download-cur");
        await page.click("#download-text");
        const cur = path.join(downloads, "MINE2.CUR"), text = path.join(downloads, "mine2.cur.txt");
        await until("both downloads", () => fs.existsSync(cur) && fs.existsSync(text), 20);
        const design = path.join(scratch, "design.cur.txt");
        fs.writeFileSync(design, asText(DRAWN));
        execFileSync(CURTOOL, ["build", design, "-o", path.join(scratch, "EXPECTED.CUR")]);
        execFileSync(CURTOOL, ["build", text, "-o", path.join(scratch, "FROMTEXT.CUR")]);
        const got = fs.readFileSync(cur);
        assert.deepEqual(got, fs.readFileSync(path.join(scratch, "EXPECTED.CUR")));
        assert.deepEqual(fs.readFileSync(path.join(scratch, "FROMTEXT.CUR")), got);

        // The picture: the drawn design in the grid, VORTEL drawing it, the close-up on it.
        if (process.env.VK_DEMO_PICTURE)
            await page.screenshot({ path: process.env.VK_DEMO_PICTURE, fullPage: true });

        // Starting again from a preset puts its 16-line frames in the strip.
        await page.select("#start-from", "HEART.CUR");
        const heart = curFrames16(fs.readFileSync(path.join(SITE, "drive", "HEART.CUR")));
        assert.equal(await page.$$eval("#strip canvas", (cs) => cs.length), Math.min(heart.length, 10));

        // Each package link serves the ZIP the build made.
        const links = await page.$$eval("#packages a", (as) => as.map((a) => a.getAttribute("href")));
        const zips = fs.readdirSync(path.dirname(SITE)).filter((n) => /\.zip$/i.test(n));
        assert.ok(zips.length > 0, "the build made no package ZIP");
        for (const zip of zips) {
            assert.ok(links.includes(zip), `a link to ${zip} (links: ${links})`);
            const bytes = await page.evaluate(async (href) =>
                Array.from(new Uint8Array(await (await fetch(href)).arrayBuffer())), zip);
            assert.deepEqual(Buffer.from(bytes), fs.readFileSync(path.join(path.dirname(SITE), zip)), zip);
        }

        // DOSBox-X's own failures, each followed by the page starting it again, are told, not failed.
        const [restarts, reason] = await page.evaluate(() => [window.vk.restarts, sessionStorage.getItem("vk-reason")]);
        if (restarts)
            t.diagnostic(`DOSBox-X died (${reason}) and the page started it again ${restarts} time(s)`);
        assert.deepEqual(errors.filter((e) => !/RuntimeError: unreachable/.test(e)), []);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(scratch, { recursive: true, force: true });
    }
    assert.deepEqual(outside, [], "requests to outside this machine");
});
