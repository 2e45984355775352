// A modest rule set: the recommended JavaScript and TypeScript checks, the rules of hooks, and the import
// boundaries of the front end's layout (docs/frontend.md). Run by `npm run lint` and by the test suite.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// Features use the shared folders freely and each other only through a public entry: index.ts (what the entry
// bundle needs) or lazy.ts (what loads after the first screen). Shared folders never import a feature, and
// only host/ reaches the bridge. Imports are relative, so each rule is written for the depth of the importing file.
const FEATURES = ["tables", "chat", "agents", "account", "updates", "shell"];
const SHARED = ["host", "ui", "store"];
const MAX_DEPTH = 4;

const up = (depth) => (depth === 0 ? "\\./" : `(\\.\\./){${depth}}`);
const filesAt = (folder, depth) => [`${folder}/${"*/".repeat(depth - 1)}*.{ts,tsx}`];

function boundaryPatterns(folder, depth, { tests }) {
  const patterns = [];
  const others = FEATURES.filter((feature) => feature !== folder);
  if (SHARED.includes(folder)) {
    patterns.push({
      regex: `^${up(depth)}(${FEATURES.join("|")})(/|$)`,
      message: "Shared folders (host/, ui/, store/) never import a feature.",
    });
  } else if (others.length) {
    // Tests may also use the fakes another feature keeps in its testing/ folder.
    const open = tests ? "(index|lazy)$|testing/" : "(index|lazy)$";
    patterns.push({
      regex: `^${up(depth)}(${others.join("|")})/(?!${open})`,
      message: "Import another feature only through its index.ts or lazy.ts.",
    });
  }
  // Tests may stand in for the host by mocking the bridge.
  if (folder !== "host" && !tests) {
    patterns.push({ regex: `^${up(depth)}host/bridge$`, message: "Only host/ talks to the bridge; use host/invoke." });
  }
  return patterns;
}

function boundaryConfig(folder, depth, files, { tests = false } = {}) {
  const patterns = boundaryPatterns(folder, depth, { tests });
  const testFiles = files.map((glob) => glob.replace("*.{ts,tsx}", "*.test.{ts,tsx}"));
  return {
    files: tests ? testFiles : files,
    ignores: tests ? [] : testFiles,
    rules: {
      "no-restricted-imports": ["error", { patterns }],
      // no-restricted-imports does not look at import(): the router's lazy screens are held to the same rules.
      "no-restricted-syntax": [
        "error",
        ...patterns.map(({ regex, message }) => ({ selector: `ImportExpression[source.value=/${regex.replaceAll("/", "\\/")}/]`, message })),
      ],
    },
  };
}

const boundaries = [true, false].flatMap((tests) => [
  boundaryConfig("main", 0, ["*.{ts,tsx}"], { tests }),
  ...[...FEATURES, ...SHARED].flatMap((folder) =>
    Array.from({ length: MAX_DEPTH }, (_, i) => boundaryConfig(folder, i + 1, filesAt(folder, i + 1), { tests })),
  ),
]);

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_", destructuredArrayIgnorePattern: "^_" }],
      "no-console": "off",
      // Kept modest: typed escapes in test fakes, and two rules new in ESLint 10
      // that the code base has not been brought in line with.
      "@typescript-eslint/no-explicit-any": "off",
      "preserve-caught-error": "off",
      "no-useless-assignment": "off",
    },
  },
  ...boundaries,
  {
    files: ["**/*.js", "**/*.mjs"],
    extends: [js.configs.recommended],
    languageOptions: { globals: { ...globals.node } },
  },
);
