// What the router and the start-up services load of the chat after the first screen is painted.
export { ChatPage } from "./ChatPage";
export { showAgentNotices } from "./run/agentNotices";
export { sendMessage } from "./run/sendMessage";
