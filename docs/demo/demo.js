// Boots js-dos's player on DOSBox-X with the staged programs on C: and
// VORTEL installed by the autoexec.  Everything comes from this server: the
// player and its emulators from node_modules, the programs from build/demo
// (made by the build, docs/demo/stage.mjs).  For tests, window.vk holds the
// emulator's command interface once it runs and the console text so far.
(async () => {
    const drive = "../../build/demo/";
    const names = await (await fetch(drive + "files.json")).json();
    const initFs = await Promise.all(names.map(async (name) => ({
        path: name,
        contents: new Uint8Array(await (await fetch(drive + "drive/" + name)).arrayBuffer()),
    })));
    const dosboxConf = [
        "[sdl]", "autolock=false",
        "[dosbox]", "machine=svga_s3", "startbanner=false",
        "[cpu]", "cycles=auto",
        "[dos]", "umb=false", "keyboardlayout=none",
        "[autoexec]", "@echo off", "mount c .", "c:", "VORTEL", "cls", "echo.",
        "echo  VORTEL is resident. Try: DIR  VORTEL /C:14  VORTEL /OFF  VORTEL /ON  VORTEL /?",
        "echo  Cursor presets: DIR *.CUR, then VORTEL NAME.CUR.  KESTLAN designs your own.",
        "echo.",
    ].join("\n") + "\n";
    window.vk = { ci: null, output: "" };
    Dos(document.getElementById("dos"), {
        pathPrefix: "../../node_modules/js-dos/dist/emulators/",
        backend: "dosboxX",
        backendLocked: true,
        autoStart: true,
        countDownStart: 0,
        dosboxConf,
        initFs,
        onEvent: (event, ci) => {
            if (event !== "ci-ready")
                return;
            window.vk.ci = ci;
            ci.events().onStdout((text) => { window.vk.output += text; });
        },
    });
})();
