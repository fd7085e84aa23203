// The demo page in headless Chromium (Debian's chromium, driven through the
// DevTools protocol by puppeteer-core): it boots DOS with VORTEL resident,
// takes a typed command at the prompt, and the drawn cursor animates: two
// pictures of the emulator's screen a few ticks apart differ in the cursor's
// cell and nowhere else.  Nothing may be fetched from outside this machine.
//
//   node --test tests/demo/page_test.mjs       (VK_DEMO_PICTURE=FILE.png also saves the page)
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import puppeteer from "puppeteer-core";
import { serve } from "../../docs/demo/serve.mjs";

const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";
const CELL_W = 9, CELL_H = 16;          // DOSBox-X's VGA text mode: 720 x 400, 80 x 25 cells
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, seconds) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
        const v = await fn();
        if (v)
            return v;
        if (Date.now() > end)
            throw new Error(`timed out waiting for ${what}`);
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

test("the demo page boots VORTEL and its cursor animates in the cursor cell only",
     { skip: !fs.existsSync(CHROMIUM) && `no ${CHROMIUM}` }, async () => {
    const server = await serve(0);
    const base = `http://127.0.0.1:${server.address().port}`;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vk-chromium-"));
    const browser = await puppeteer.launch({
        executablePath: CHROMIUM,
        headless: true,
        args: ["--no-sandbox", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`],
    });
    const outside = [];
    try {
        const page = await browser.newPage();
        await page.setViewport({ width: 1000, height: 900 });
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
        page.on("pageerror", (e) => errors.push(e.message));
        // DOSBox-X's WebAssembly now and then dies on its own inside the shell's CLS, which the page's
        // autoexec runs after VORTEL (docs/dosboxx.md): then, and only then, the page is loaded again, up
        // to five attempts in all, as the DOSBox-X sessions have, each one said in the output (scripts/test.sh
        // counts them).
        for (let attempt = 1; ; attempt++) {
            errors.length = 0;
            await page.goto(`${base}/docs/demo/`);
            const state = await until("the DOS prompt after VORTEL's banner", () => page.evaluate(() => {
                const vk = window.vk;
                if (vk?.ci && !vk.errors) {
                    vk.errors = [];
                    vk.ci.events().onMessage((type, message) => {
                        if (type === "error")
                            vk.errors.push(String(message));
                    });
                }
                if (vk?.output.includes("Try: DIR"))
                    return { ready: true };
                return vk?.errors?.some((e) => /unreachable/.test(e)) ? { ready: false, errors: vk.errors } : null;
            }).then((v) => v ?? (errors.some((e) => /unreachable/.test(e)) ? { ready: false, errors } : null)),
            60).catch(async (e) => {
                const seen = await page.evaluate(() => ({ output: window.vk?.output, errors: window.vk?.errors }));
                throw new Error(`${e.message}; console: ${JSON.stringify(seen.output)}; errors: ` +
                                JSON.stringify([...errors, ...(seen.errors ?? [])]));
            });
            if (state.ready)
                break;
            if (attempt === 5)
                throw new Error("the emulator died five times: " + JSON.stringify(state.errors));
            console.log(`DOSBox-X crashed (attempt ${attempt} of 5): ${JSON.stringify(state.errors)}`);
        }
        // The shell's prompt reaches the console stream only with the next command line.
        await sleep(1000);

        // A command typed as a user types it: keys into the page.
        await page.click("#dos canvas").catch(() => page.click("#dos"));
        await page.keyboard.type("ver", { delay: 60 });
        await page.keyboard.press("Enter");
        await until("the typed command's output", () => page.evaluate(() => {
            const out = window.vk.output.toUpperCase();
            const at = out.lastIndexOf("C:\\>VER");
            return at >= 0 && /VERSION/.test(out.slice(at));
        }), 20).catch(async (e) => {
            throw new Error(e.message + "; console: " + JSON.stringify(await page.evaluate(() => window.vk.output)));
        });
        await sleep(500);

        // Two frames a few ticks apart: the animation moves on, nothing else changes.
        let cells = [];
        for (let attempt = 0; attempt < 10 && cells.length === 0; attempt++) {
            const a = await screen(page);
            await sleep(170);
            const b = await screen(page);
            cells = changedCells(a, b);
        }
        assert.equal(cells.length, 1, `changed cells ${JSON.stringify(cells)}`);
        const row = Math.floor(cells[0] / 80), col = cells[0] % 80;
        assert.ok(row > 0 && col === 4, `the changed cell (row ${row}, column ${col}) is after a C:\\> prompt`);

        if (process.env.VK_DEMO_PICTURE)
            await page.screenshot({ path: process.env.VK_DEMO_PICTURE });
        assert.deepEqual(errors, []);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
    assert.deepEqual(outside, [], "requests to outside this machine");
});
