import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "../../../frontend/App";
import { installModelProviders } from "../../../frontend/agents/providers/install";
import { installEventDispatcher } from "../../../frontend/host/events";
import { installImports } from "../../../frontend/workspace/importService";
import "./app.css";

installEventDispatcher();
installImports();
installModelProviders();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
