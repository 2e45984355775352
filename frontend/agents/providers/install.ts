// Connects the agents to the provider layer: every model call waits for the
// secrets to be restored, resolves the current choice and builds a fresh handle.
import { setDefaultModelResolver } from "../model";
import { credentialsRestored } from "../../store/credentials/restore";
import { createChatModel } from "./createChatModel";
import { resolveActiveModel } from "./resolve";

export async function activeChatModel() {
  await credentialsRestored();
  const active = resolveActiveModel();
  return active.provider === null ? null : createChatModel(active.provider, active.apiKey, active.model);
}

/** Called once at start-up, before any agent runs. */
export function installModelProviders(): void {
  void credentialsRestored();
  setDefaultModelResolver(activeChatModel);
}
