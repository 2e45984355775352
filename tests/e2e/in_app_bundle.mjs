// Bundles a front-end module (a testing entry) into one script that a test
// loads into the running app's own page, with the front end's own Vite.
import { fileURLToPath, pathToFileURL } from "node:url";

const FRONTEND = fileURLToPath(new URL("../../frontend/", import.meta.url));

/** The script text for `entry` (relative to frontend/), exposing its exports as the global `name`. */
export async function bundleInAppEntry(entry, name) {
  const { build } = await import(pathToFileURL(`${FRONTEND}node_modules/vite/dist/node/index.js`).href);
  const out = await build({
    root: FRONTEND,
    configFile: false,
    logLevel: "silent",
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: { write: false, minify: false, target: "safari16", lib: { entry: `${FRONTEND}${entry}`, formats: ["iife"], name, fileName: "in-app" } },
  });
  return (Array.isArray(out) ? out[0] : out).output[0].code;
}
