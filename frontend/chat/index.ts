// What the frame needs of the chat at start-up: the sidebar's list and the new-chat action. Everything here is
// part of the entry bundle, so keep it light; the chat screen and its services are in lazy.ts.
export { ChatList } from "./ChatList";
export { createNewChat, startNewChat } from "./chatActions";
