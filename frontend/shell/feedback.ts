// The maker's feedback page, opened in the default browser.
import { opener } from "../host/opener";

// The host's compiled-in service address; the host may hand a different one to the page.
const DEFAULT_SERVICE_URL = "https://gridwren.app";

export function serviceBaseUrl(): string {
  const config = (window as { __GRIDWREN_CONFIG__?: { serviceUrl?: unknown } }).__GRIDWREN_CONFIG__;
  const url = typeof config?.serviceUrl === "string" && config.serviceUrl ? config.serviceUrl : DEFAULT_SERVICE_URL;
  return url.replace(/\/+$/, "");
}

export function openFeedbackPage(): Promise<null> {
  return opener.openUrl(`${serviceBaseUrl()}/feedback`);
}
