import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { installEventDispatcher } from "./host/events";
import "./styles.css";
import { installImports } from "./workspace/importService";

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
