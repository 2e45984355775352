// Registers the chat's, the account's and the update services with the root's
// start-up list. Importing this module once (from the entry) is all the wiring they need.
import { installModelProviders } from "../../agents";
import { showAgentNotices } from "../../chat/lazy";
import { registerStartupService } from "../../store/startupServices";
import { startUpdateCheck } from "../../updates";
import { startDeepLinkHandling, startFocusSync } from "../../account/lazy";

registerStartupService("deep links", startDeepLinkHandling);
registerStartupService("token sync on focus", () => startFocusSync());
registerStartupService("update check", () => startUpdateCheck());
registerStartupService("agent notices", showAgentNotices);
// The chat's runs need the provider layer behind the agents (installing it twice does nothing).
registerStartupService("model providers", installModelProviders);
