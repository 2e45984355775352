import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "../../../frontend/shell/App";
import { installModelProviders } from "../../../frontend/agents";
import { installEventDispatcher } from "../../../frontend/host/events";
import { installImports } from "../../../frontend/tables";
import "./app.css";

installEventDispatcher();
installImports();
installModelProviders();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
