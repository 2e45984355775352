import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { installEventDispatcher } from "./host/events";
import "./styles.css";
import { installImports } from "./workspace/importService";
// Each area puts its start-up services on the root's list before the root mounts.
import "./account/registerStartup";

// Host events may arrive before any screen listens; the dispatcher must exist from the start.
installEventDispatcher();
installImports();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
