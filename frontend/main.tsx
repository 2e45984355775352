import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { config as configureSchemas } from "zod";
import { App } from "./shell";
import { installEventDispatcher } from "./host/events";
import "./styles.css";
import { installImports } from "./tables";

// The page's policy refuses eval (script-src 'self'), so zod's compiled fast path can never run; without this, the
// first schema built probes for eval with new Function, which the policy reports as a violation. Set before any
// module that builds schemas loads (those load after the first screen).
configureSchemas({ jitless: true });

// Host events may arrive before any screen listens; the dispatcher must exist from the start.
installEventDispatcher();
installImports();

// The bundle is parsed and run; the start-up benchmark reads this against the first painted screen.
performance.mark("gw:root-render");
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
