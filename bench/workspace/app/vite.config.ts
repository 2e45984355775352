// Builds the app with the tables workspace routed (see routes.tsx) into ./dist.
import { fileURLToPath } from "node:url";
import path from "node:path";
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

const here = path.dirname(fileURLToPath(import.meta.url));
const frontend = path.resolve(here, "../../../frontend");

const workspaceRoutes = (): Plugin => ({
  name: "workspace-routes",
  enforce: "pre",
  resolveId(source, importer) {
    if (source === "./routes" && importer && path.resolve(importer) === path.join(frontend, "shell", "App.tsx")) return path.join(here, "routes.tsx");
    return null;
  },
});

export default defineConfig({
  root: here,
  plugins: [workspaceRoutes(), react(), tailwindcss()],
  base: "./",
  resolve: { dedupe: ["react", "react-dom", "react-router", "zustand", "sonner"] },
  build: { outDir: path.join(here, "dist"), emptyOutDir: true, target: "safari16" },
});
