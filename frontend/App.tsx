import { createHashRouter, RouterProvider } from "react-router";
import { HomeScreen } from "./screens/HomeScreen";

// Hash routes: the host serves one entry page, so every route lives after "#".
const router = createHashRouter([{ path: "/", element: <HomeScreen /> }]);

export function App() {
  return <RouterProvider router={router} />;
}
