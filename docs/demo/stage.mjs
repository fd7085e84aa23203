// Puts together what the demo page loads onto drive C: from a build folder:
// VORTEL.COM, KESTLAN.COM and the built cursor presets (every .CUR under
// BUILD/presets, when there are any), copied to BUILD/demo/drive with a
// list of them in BUILD/demo/files.json.
//
//   node docs/demo/stage.mjs BUILD_DIR
import fs from "node:fs";
import path from "node:path";

const build = path.resolve(process.argv[2] ?? "build");
const out = path.join(build, "demo", "drive");
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

function curFiles(dir) {
    if (!fs.existsSync(dir))
        return [];
    return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
        e.isDirectory() ? curFiles(path.join(dir, e.name))
                        : /\.cur$/i.test(e.name) ? [path.join(dir, e.name)] : []);
}

const sources = [path.join(build, "dos", "VORTEL.COM"), path.join(build, "dos", "KESTLAN.COM"),
                 ...curFiles(path.join(build, "presets"))];
const names = [];
for (const src of sources) {
    const name = path.basename(src).toUpperCase();
    if (names.includes(name))
        continue;
    fs.copyFileSync(src, path.join(out, name));
    names.push(name);
}
fs.writeFileSync(path.join(build, "demo", "files.json"), JSON.stringify(names, null, 1) + "\n");
