export { resolveActiveModel, type ActiveModel } from "./resolve";
export { createChatModel, PROXY_KEY_PLACEHOLDER, type ChatModel } from "./createChatModel";
export { PROVIDERS, providerInfo, type ProviderInfo, type ModelInfo } from "./catalog";
export { isGpt5Family } from "./requestPolicy";
export { createServiceProxyFetch, serviceProxyUrl } from "./serviceProxy";
export { ROUTES, type Route } from "./transport";
export { installModelProviders, activeChatModel } from "./install";
