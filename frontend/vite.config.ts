import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The host serves the build from its own scheme, so every asset path is relative to the entry page.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: "./",
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  build: { outDir: "dist", emptyOutDir: true, target: "safari16", sourcemap: false },
  test: {
    environment: "node",
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    setupFiles: ["./testing/setup.ts"],
    // The suite shares two cores with native builds; a slow import is not a fault.
    testTimeout: 30_000,
  },
});
