import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { installEventDispatcher } from "./host/events";
import "./styles.css";

// Host events may arrive before any screen listens; the dispatcher must exist from the start.
installEventDispatcher();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
